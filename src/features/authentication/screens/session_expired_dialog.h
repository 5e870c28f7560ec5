#pragma once

#include <QString>

#include "components/custom_dialog.h"

class QKeyEvent;
class QShowEvent;

namespace authentication {

class SignInBloc;
class SignInScreen;

// Shown over the window when the backend refused the session while pages hold what the worker typed:
// it says that the sign-in has expired and that the entries are kept until the worker signs in again,
// and holds the sign-in form with the worker's e-mail filled in. It decides nothing itself: a valid
// form is passed on as signInRequested, and "Abmelden", its close icon and Escape as signOutRequested;
// the dialog stays open until its owner closes it.
class SessionExpiredDialog : public CustomDialog {
    Q_OBJECT

public:
    // `signIn` shows the sign-in's progress and failures in the form; `workerName` names the worker
    // whose entries are kept.
    SessionExpiredDialog(SignInBloc *signIn, const QString &email, const QString &workerName, QWidget *parent);

    SignInScreen *form() const { return m_form; }

Q_SIGNALS:
    void signInRequested(const QString &email, const QString &password);
    void signOutRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    SignInScreen *m_form = nullptr;
    bool m_emailGiven = false;
};

} // namespace authentication
