#include "features/authentication/blocs/authentication_bloc.h"

#include <utility>

#include "api_repository/unauthorized_notifier.h"
#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "user_repository/user_repository.h"

namespace authentication {

AuthenticationBloc::AuthenticationBloc(std::shared_ptr<UserRepository> userRepository,
                                       std::function<QCoro::Task<void>()> loadPreferences, QObject *parent)
    : Bloc(QStringLiteral("AuthenticationBloc"), {}, parent)
    , m_userRepository(std::move(userRepository))
    , m_loadPreferences(std::move(loadPreferences))
{
    m_sessionLostListener = connect(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized, this,
                                    &AuthenticationBloc::onSessionLost);
}

AuthenticationBloc::~AuthenticationBloc() = default;

void AuthenticationBloc::add(const AuthenticationSubscribe &)
{
    onSubscribe();
}

void AuthenticationBloc::add(const AuthenticationStarted &)
{
    run(onStarted(), QStringLiteral("AuthenticationStarted"));
}

void AuthenticationBloc::add(const AuthenticationUserChanged &event)
{
    onUserChanged(event);
}

void AuthenticationBloc::add(const AuthenticationLogout &)
{
    // Also the worker's own sign-out: its logout request refused is no second lost session.
    m_loggingOut = true;
    run(onLogout(), QStringLiteral("AuthenticationLogout"));
}

QCoro::Task<void> AuthenticationBloc::onStarted()
{
    try {
        co_await guard(m_loadPreferences());
        // Most starts without a session have none stored: that answer comes as a value, so that it
        // unwinds nothing (the unwinding tables alone are a megabyte of the program read for it).
        const UserRepository::CurrentUserAnswer answer = co_await guard(m_userRepository->currentUserUnlessSignedOut());
        if (const auto *refusal = std::get_if<UnauthorizedError>(&answer)) {
            settleFailedStart(*refusal);
            co_return;
        }
        add(AuthenticationSubscribe{});
        emitState(AuthenticationState::authenticated(std::get<User>(answer)));
    } catch (const std::exception &error) {
        settleFailedStart(error);
    }
}

void AuthenticationBloc::settleFailedStart(const std::exception &error)
{
    const QString text = logError(QStringLiteral("Fehler beim Login "), error);
    // A missing or refused session is no failure of the program: the sign-in page shows. Recognised by
    // the logged text, which names the status; the shown one is the worker's sentence.
    if (QString::fromUtf8(error.what()).contains(QStringLiteral("401")))
        emitState(AuthenticationState::unauthenticated());
    else
        emitState(AuthenticationState::error(text));
}

void AuthenticationBloc::onSubscribe()
{
    if (isClosed())
        return;
    // A second subscribe (start, then sign-in) replaces the listener instead of doubling every message.
    stopFollowingUser();
    m_userListener = connect(m_userRepository->user(), &TopicStream::message, this, &AuthenticationBloc::onUserMessage);
}

void AuthenticationBloc::onUserMessage(const TopicMessage &message)
{
    std::optional<User> user;
    if (message.data.metaType() == QMetaType::fromType<User>())
        user = message.data.value<User>();
    if (user && (!state().user || state().user->email != user->email))
        return; // another worker's record
    logger().trace(QStringLiteral("authentication changed"));
    add(AuthenticationUserChanged{user});
}

void AuthenticationBloc::onUserChanged(const AuthenticationUserChanged &event)
{
    if (!event.user) {
        stopFollowingUser();
        emitState(AuthenticationState::unauthenticated());
        return;
    }
    emitState(AuthenticationState::authenticated(*event.user));
}

QCoro::Task<void> AuthenticationBloc::onLogout()
{
    stopFollowingUser();
    // Neither step may keep the session: a failure is noted and the sign-out goes on.
    try {
        co_await guard(m_userRepository->cancelSubscription());
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Failed to log out cleanly"), QString::fromUtf8(error.what()),
                         currentStackTrace());
    }
    try {
        co_await guard(m_userRepository->logOut());
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Failed to log out cleanly"), QString::fromUtf8(error.what()),
                         currentStackTrace());
    }
    emitState(std::exchange(m_sessionRefused, false) ? AuthenticationState::sessionRefused()
                                                     : AuthenticationState::unauthenticated());
    m_loggingOut = false;
}

void AuthenticationBloc::onSessionLost()
{
    // Set before the sign-out even starts, so a burst of signals and the sign-out's own refused logout
    // request start no second one.
    if (m_loggingOut || state().status == AuthenticationStatus::unauthenticated)
        return;
    // Only a session that was signed in is lost; a start that finds its tokens refused has none.
    m_sessionRefused = state().status == AuthenticationStatus::authenticated;
    add(AuthenticationLogout{});
}

void AuthenticationBloc::stopFollowingUser()
{
    if (m_userListener)
        disconnect(m_userListener);
    m_userListener = {};
}

void AuthenticationBloc::onClose()
{
    stopFollowingUser();
    disconnect(m_sessionLostListener);
}

} // namespace authentication
