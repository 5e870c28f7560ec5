#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include "core/bloc/bloc_base.h"
#include "features/authentication/blocs/authentication_event.h"
#include "features/authentication/blocs/authentication_state.h"

class UserRepository;
struct TopicMessage;

namespace authentication {

// The session: whether somebody is signed in on this workstation, who, or why the start failed.
//
// It listens to UnauthorizedNotifier for its whole life and signs out once per lost session, however
// many requests report it, as a refused session (AuthenticationState::sessionRefused). It follows the user topic only
// for the signed-in user's own record: the topic carries every worker of the shop, and another worker's record must
// never become the session.
class AuthenticationBloc : public Bloc<AuthenticationState> {
public:
    // `loadPreferences` copies the workstation preferences into the cache (the program passes
    // loadCache); tests pass a stand-in.
    AuthenticationBloc(std::shared_ptr<UserRepository> userRepository,
                       std::function<QCoro::Task<void>()> loadPreferences, QObject *parent = nullptr);
    ~AuthenticationBloc() override;

    // Lent to the sign-in and current-user holders.
    std::shared_ptr<UserRepository> userRepository() const { return m_userRepository; }

    void add(const AuthenticationSubscribe &event);
    void add(const AuthenticationStarted &event);
    void add(const AuthenticationUserChanged &event);
    void add(const AuthenticationLogout &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onStarted();
    void settleFailedStart(const std::exception &error);
    QCoro::Task<void> onLogout();
    void onUserChanged(const AuthenticationUserChanged &event);
    void onSubscribe();
    void onUserMessage(const TopicMessage &message);
    void onSessionLost();
    void stopFollowingUser();

    std::shared_ptr<UserRepository> m_userRepository;
    std::function<QCoro::Task<void>()> m_loadPreferences;
    QMetaObject::Connection m_userListener;
    QMetaObject::Connection m_sessionLostListener;
    // Set from the first session-lost signal, or the worker's sign-out, until that sign-out has finished.
    bool m_loggingOut = false;
    // Whether that sign-out ends a signed-in session the backend refused.
    bool m_sessionRefused = false;
};

} // namespace authentication
