#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class CustomTextField;
class PatternLock;

namespace signature_station {

class SignatureBloc;

// The body of a code dialog; `done` closes the dialog around it.
class CodeDialogBody : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

Q_SIGNALS:
    void done();
};

// The lock-code input of the station: a PIN (digits only) or a password, masked. "Bestätigen" sends
// the typed text, also when empty, as the first open request's code; "Anderer Password Typ" and the
// close mark only close the dialog.
class PasswordDialog : public CodeDialogBody {
    Q_OBJECT

public:
    PasswordDialog(SignatureBloc *bloc, bool numbersOnly, QWidget *parent = nullptr);

    CustomTextField *field() const { return m_field; }

private:
    SignatureBloc *m_bloc;
    CustomTextField *m_field = nullptr;
};

// The pattern on a 3 x 3 grid; the last finished pattern's points (1 to 9 row by row) are the code.
class GestureDialog : public CodeDialogBody {
    Q_OBJECT

public:
    explicit GestureDialog(SignatureBloc *bloc, QWidget *parent = nullptr);

    PatternLock *lock() const { return m_lock; }
    QString pattern() const { return m_pattern; }

private:
    SignatureBloc *m_bloc;
    PatternLock *m_lock = nullptr;
    QString m_pattern;
};

// Open the dialogs above over `context`; they complete when the dialog closes. A dialog also closes
// when the request it was opened for is no longer the first one (answered or withdrawn elsewhere), so
// that a code never goes to another request.
QCoro::Task<void> showPasswordDialog(QWidget *context, SignatureBloc *bloc, bool numbersOnly);
QCoro::Task<void> showGestureDialog(QWidget *context, SignatureBloc *bloc);

} // namespace signature_station
