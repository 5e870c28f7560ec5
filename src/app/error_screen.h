#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

namespace authentication {
class AuthenticationBloc;
}

// The start-up error page: shown when the session start failed, or pushed by the splash page when the
// shop could not be loaded. "Zum Login" ends the session, so that the welcome page shows.
class ErrorScreen : public QWidget {
    Q_OBJECT

public:
    ErrorScreen(authentication::AuthenticationBloc *authentication, std::optional<QString> message,
                QWidget *parent = nullptr);

    std::optional<QString> message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toLogin();

    QPointer<authentication::AuthenticationBloc> m_authentication;
    std::optional<QString> m_message;
};
