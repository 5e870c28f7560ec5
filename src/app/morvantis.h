#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "app/app_services.h"
#include "user_repository/models/user.h"

namespace authentication {
class AuthenticationBloc;
}
namespace home {
class HomeBloc;
}
namespace authentication {
class MyUserBloc;
}
namespace authentication {
class PartnerBloc;
}
namespace authentication {
class SignInBloc;
}
namespace authentication {
class SessionExpiredDialog;
}
class QVBoxLayout;

// What fills the window at the root location, chosen from the session and the shop.
enum class RootScreen {
    none,    // before the first choice
    busy,    // the session is not known yet
    error,   // the session start failed
    welcome, // signed out
    splash,  // signed in, the shop not loaded yet
    home,    // signed in with a shop
};

// Deletes a state holder once control is back in the event loop: a holder may be left from inside one
// of its own handlers (a sign-in that completes the session), so it is closed at once and goes later.
struct LaterDeleter {
    void operator()(QObject *object) const;
};
template <typename Holder> using HolderPointer = std::unique_ptr<Holder, LaterDeleter>;

// The app-wide state holders of a signed-in session with a loaded shop. Created when the home screen
// is entered, in the order of their providers, each sent its start events; closed when it is left.
class HomeSession {
public:
    HomeSession(const AppServices &services, authentication::AuthenticationBloc *authentication);
    ~HomeSession();

    authentication::SignInBloc *signIn() const { return m_signIn.get(); }
    authentication::MyUserBloc *myUser() const { return m_myUser.get(); }
    authentication::PartnerBloc *partner() const { return m_partner.get(); }
    home::HomeBloc *home() const { return m_home.get(); }

private:
    HolderPointer<authentication::SignInBloc> m_signIn;
    HolderPointer<authentication::MyUserBloc> m_myUser;
    HolderPointer<authentication::PartnerBloc> m_partner;
    HolderPointer<home::HomeBloc> m_home;
};

// The root element of the location "/": it starts the session, tells the shop state about session
// changes, and shows the busy, error, welcome, splash or home screen accordingly. Leaving a screen
// removes the pages pushed above it and closes the state holders made for it; entering it again makes
// new ones.
//
// When the backend refuses the session while the window's pages hold unsaved changes (those the
// window's close would ask about), the home screen and its pages stay as they are under a sign-in
// dialog: the same worker signing in there is back on them. Another worker's sign-in, or the worker
// giving up, first leaves the pages as their own leave path does, and then goes on as a session's end
// without unsaved changes does.
class Morvantis : public QWidget {
    Q_OBJECT

public:
    Morvantis(AppServices services, authentication::AuthenticationBloc *authentication, QWidget *parent = nullptr);
    ~Morvantis() override;

    RootScreen screen() const { return m_screen; }
    QWidget *currentScreen() const { return m_current; }
    // The signed-in session's holders while the home screen shows, else none.
    HomeSession *homeSession() const { return m_session.get(); }

Q_SIGNALS:
    void screenChanged(RootScreen screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startSession();
    void onSessionChanged();
    void choose();
    void leave();
    QWidget *build(RootScreen screen);
    void keepForSignIn();
    void onSessionChangedWhileKept();
    void onKeptSignIn(const QString &email, const QString &password);
    void giveUpKept();
    void resumeKept();
    void releaseKept();
    void closeExpiredDialog();

    AppServices m_services;
    QPointer<authentication::AuthenticationBloc> m_authentication;
    QVBoxLayout *m_layout = nullptr;
    RootScreen m_screen = RootScreen::none;
    QString m_errorMessage;
    QPointer<QWidget> m_current;
    HolderPointer<authentication::SignInBloc> m_welcomeSignIn;
    std::unique_ptr<HomeSession> m_session;
    // The worker of the session shown; while pages are kept, the worker they are kept for.
    std::optional<User> m_worker;
    bool m_keeping = false;
    HolderPointer<authentication::SignInBloc> m_keptSignIn;
    QPointer<authentication::SessionExpiredDialog> m_expiredDialog;
};
