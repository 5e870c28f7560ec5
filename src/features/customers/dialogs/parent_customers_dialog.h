#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class DialogService;
class QWidget;
class Customer;

namespace customers {

class AddCustomerBloc;

// A parent customer's chip: "<number> - <company>", or the last name when there is no company.
QString parentChipLabel(const Customer &customer);

// Edits the parent customers in the editor's state; true when closed with "Speichern".
QCoro::Task<bool> showParentCustomersDialog(QWidget *context, AddCustomerBloc &bloc, DialogService &dialogs);

} // namespace customers
