#pragma once

#include <QWidget>

namespace authentication {

class SignInBloc;
class SignInScreen;

// The page of a signed-out workstation: a greeting and the sign-in form, centred and scrollable.
class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeScreen(SignInBloc *signIn, QWidget *parent = nullptr);

    SignInScreen *signInScreen() const { return m_form; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SignInScreen *m_form = nullptr;
};

} // namespace authentication
