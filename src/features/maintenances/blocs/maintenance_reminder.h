#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "customer_repository/models/customer.h"
#include "maintenance_repository/models/maintenance.h"
#include "shop_repository/models/shop.h"

namespace maintenances {

// The reminder a worker sends by hand: a plain-text mail to the customer through the shop's own mail
// server, as the SMTP test mail goes. It fails (and nothing is claimed as sent) when the shop has no
// mail server or the customer no e-mail address; a refusal of the server comes as SmtpError.
QCoro::Task<void> sendMaintenanceReminder(Maintenance maintenance, Customer customer, Shop shop);

// Subject and body of that mail.
QString maintenanceReminderSubject(const Shop &shop);
QString maintenanceReminderBody(const Maintenance &maintenance, const Customer &customer, const Shop &shop);

} // namespace maintenances
