#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class Customer;
class DialogService;
class QWidget;

namespace customers {

class AddCustomerBloc;

// One compared line of the Lexware Office comparison: its text on each side and whether they match.
struct CustomerSyncLine {
    QString lexware;
    QString local;
    bool equal = false;

    bool operator==(const CustomerSyncLine &) const = default;
};

// The seven compared rows, in the dialog's order.
QList<CustomerSyncLine> customerSyncLines(const Customer &contact, const Customer &local);

// The customer with the contact's values taken over (a value the contact lacks keeps the customer's).
Customer takeOverLexwareContact(const Customer &local, const Customer &contact);

// Loads a Lexware Office contact by its id into the editor's state, compares it with the customer
// and takes its values over.
QCoro::Task<void> showCustomerSyncDialog(QWidget *context, AddCustomerBloc &bloc, DialogService &dialogs);

} // namespace customers
