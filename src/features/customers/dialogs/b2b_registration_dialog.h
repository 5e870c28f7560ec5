#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class DialogService;
class QWidget;

namespace customers {

class AddCustomerBloc;

// What the user did in the business registration dialog; the editor's holder does the rest.
enum class B2BRegistrationResult { none, registered, welcomeMailRequested };

// Gives the editor's customer a business password (or removes it) under `email`, the editor's e-mail
// field at opening, or asks for the welcome mail again. The password is shown only after a reveal.
QCoro::Task<B2BRegistrationResult> showB2BRegistrationDialog(QWidget *context, AddCustomerBloc &bloc,
                                                             DialogService &dialogs, QString email);

} // namespace customers
