#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class ContainerIconButton;
class CustomTextField;

namespace authentication {

class SignInBloc;
struct SignInRequired;

// The sign-in form: e-mail, password and "Einloggen". It sends SignInRequired only for a valid form
// and shows every failure of its holder in the flush bar; what follows a success is the session's
// business.
class SignInScreen : public QWidget {
    Q_OBJECT

public:
    explicit SignInScreen(SignInBloc *signIn, QWidget *parent = nullptr);

    // Validates and, when the form is valid, sends the two texts exactly as typed.
    void submit();

    // A valid form goes to `send` instead of straight to the holder: a caller that may first have to
    // ask something passes the request on itself (or not).
    void sendThrough(std::function<void(const SignInRequired &)> send) { m_send = std::move(send); }
    void setEmail(const QString &email);
    // Puts the cursor into the password field, for a form whose e-mail is already given.
    void focusPassword();

private:
    void onStateChanged();

    QPointer<SignInBloc> m_signIn;
    CustomTextField *m_email = nullptr;
    CustomTextField *m_password = nullptr;
    ContainerIconButton *m_button = nullptr;
    std::function<void(const SignInRequired &)> m_send;
};

} // namespace authentication
