#include "features/signature_station/blocs/signature_declaration.h"

#include "core/utils/german_number.h"
#include "record_helpers/job_texts.h"

namespace signature_station {

namespace {

QString declarationCustomerName(const std::optional<Customer> &customer)
{
    return customer ? customer->firstName + u' ' + customer->lastName : QString();
}

QString declarationQuoted(const QString &text)
{
    return u'"' + text + u'"';
}

bool declarationHasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

SignatureDeclaration signatureDeclaration(const JobToSign &request, bool showImeiLabel,
                                          const QList<ShopNotice> &shopNotices)
{
    SignatureDeclaration declaration;
    declaration.intro = QStringLiteral("Sie");
    if (request.customer)
        declaration.intro += QStringLiteral("  (") + declarationCustomerName(request.customer) + u')';
    declaration.intro += QStringLiteral(" unterschreiben für:");

    const QString label = showImeiLabel ? QStringLiteral("IMEI Nummer / Seriennummer") : QStringLiteral("Seriennummer");
    const QString model =
        request.device && !request.device->model.isEmpty() ? request.device->model : QStringLiteral("-");
    const QString serial = declarationHasText(request.serialNumber) ? *request.serialNumber : QStringLiteral("-");
    QStringList &lines = declaration.lines;
    const auto bullet = [&lines](const QString &text) {
        lines << QString() << text;
    };
    switch (request.requestType) {
    case SignatureType::jobCreated:
        bullet(QStringLiteral("- Übergabe des Gerätes (") + model + QStringLiteral(") mit der ") + label +
               QStringLiteral(": ") + serial + QStringLiteral(" zur Reparatur ") + errorListToString(request.errors));
        if (declarationHasText(request.additions))
            bullet(QStringLiteral("- Für den Zeitraum der Reparatur in der Werkstatt verbleibendes Zubehör: ") +
                   declarationQuoted(*request.additions));
        if (request.repairCost)
            bullet(QStringLiteral("- Freigabe der Reparatur bis zu einem Betrag von: ") +
                   formatAmount(*request.repairCost));
        bullet(QStringLiteral("- Verarbeitung Ihrer persönlichen Daten nach DSGVO"));
        break;
    case SignatureType::jobArchived:
        lines << QStringLiteral("- Rückerhalt des Gerätes mit der ") + label + QStringLiteral(": ") + serial;
        if (declarationHasText(request.additions))
            bullet(QStringLiteral("- Für den Rückerhalt des Zubehörs: ") + declarationQuoted(*request.additions));
        break;
    case SignatureType::boughtDevice:
        bullet(QStringLiteral("- Ankauf des Gerätes (") + model + QStringLiteral(") mit der ") + label +
               QStringLiteral(": ") + serial);
        lines << QStringLiteral("- Sie (") + declarationCustomerName(request.customer) +
                     QStringLiteral(") sind der Eigentümer des Gerätes und sind berechtigt, dieses zu verkaufen.");
        if (request.boughtDevice)
            bullet(QStringLiteral("- Auszahlungsbetrag: ") + formatAmount(request.boughtDevice->purchasePrice));
        if (declarationHasText(request.additions))
            bullet(QStringLiteral("- Übergebenes Zubehör: ") + declarationQuoted(*request.additions));
        if (request.boughtDevice && declarationHasText(request.boughtDevice->otherDefects))
            bullet(QStringLiteral("- Zustand / besondere Merkmale: ") +
                   declarationQuoted(*request.boughtDevice->otherDefects));
        bullet(QStringLiteral("- Verarbeitung Ihrer persönlichen Daten nach DSGVO"));
        break;
    case SignatureType::codeRequest:
        break;
    }
    declaration.showNotices = request.requestType != SignatureType::boughtDevice;
    if (declaration.showNotices)
        declaration.notices = processNotices(shopNotices, request.device, request.errors);
    return declaration;
}

} // namespace signature_station
