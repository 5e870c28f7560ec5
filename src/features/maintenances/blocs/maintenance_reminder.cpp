#include "features/maintenances/blocs/maintenance_reminder.h"

#include <stdexcept>

#include "core/utils/german_date.h"
#include "mail_helpers/smtp_test_mail.h"

namespace maintenances {

QString maintenanceReminderSubject(const Shop &shop)
{
    return QStringLiteral("Erinnerung an Ihre Wartung") +
           (shop.name.isEmpty() ? QString() : QStringLiteral(" bei ") + shop.name);
}

QString maintenanceReminderBody(const Maintenance &maintenance, const Customer &customer, const Shop &shop)
{
    const QString name = QString(customer.firstName + u' ' + customer.lastName).trimmed();
    QString body = (name.isEmpty() ? QStringLiteral("Guten Tag") : QStringLiteral("Guten Tag ") + name) +
                   QStringLiteral(",\n\nwir möchten Sie an die nächste Wartung Ihres Geräts erinnern.\n\n");
    if (maintenance.device)
        body += QStringLiteral("Gerät: ") + maintenance.device->toString() + u'\n';
    if (!maintenance.serialNumber.trimmed().isEmpty())
        body += QStringLiteral("Seriennummer: ") + maintenance.serialNumber.trimmed() + u'\n';
    body += QStringLiteral("Nächste Wartung: ") + germanLocalDate(maintenance.nextMaintenance()) +
            QStringLiteral("\n\nBitte vereinbaren Sie einen Termin mit uns.\n\nMit freundlichen Grüßen\n") + shop.name;
    return body;
}

QCoro::Task<void> sendMaintenanceReminder(Maintenance maintenance, Customer customer, Shop shop)
{
    if (!shop.shopSmtp || shop.shopSmtp->host.trimmed().isEmpty())
        throw std::runtime_error("Es ist kein E-Mail-Server für den Versand hinterlegt");
    if (customer.email.trimmed().isEmpty())
        throw std::runtime_error("Der Kunde hat keine E-Mail-Adresse");
    co_await sendSmtpMail(shop.name, customer.email.trimmed(), maintenanceReminderSubject(shop),
                          maintenanceReminderBody(maintenance, customer, shop), *shop.shopSmtp);
}

} // namespace maintenances
