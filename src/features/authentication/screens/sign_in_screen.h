#pragma once

#include <QPointer>
#include <QWidget>

class ContainerIconButton;
class CustomTextField;

namespace authentication {

class SignInBloc;

// The sign-in form: e-mail, password and "Einloggen". It sends SignInRequired only for a valid form
// and shows every failure of its holder in the flush bar; what follows a success is the session's
// business.
class SignInScreen : public QWidget {
    Q_OBJECT

public:
    explicit SignInScreen(SignInBloc *signIn, QWidget *parent = nullptr);

    // Validates and, when the form is valid, sends the two texts exactly as typed.
    void submit();

private:
    void onStateChanged();

    QPointer<SignInBloc> m_signIn;
    CustomTextField *m_email = nullptr;
    CustomTextField *m_password = nullptr;
    ContainerIconButton *m_button = nullptr;
};

} // namespace authentication
