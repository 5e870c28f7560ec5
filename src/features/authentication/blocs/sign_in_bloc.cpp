#include "features/authentication/blocs/sign_in_bloc.h"

#include "features/authentication/blocs/authentication_bloc.h"
#include "user_repository/user_repository.h"

namespace authentication {

SignInBloc::SignInBloc(AuthenticationBloc *authentication, std::shared_ptr<UserRepository> userRepository,
                       std::function<void()> clearCache, QObject *parent)
    : Bloc(QStringLiteral("SignInBloc"), {}, parent)
    , m_authentication(authentication)
    , m_userRepository(std::move(userRepository))
    , m_clearCache(std::move(clearCache))
{
}

void SignInBloc::add(const SignInRequired &event)
{
    run(onSignInRequired(event), QStringLiteral("SignInRequired"));
}

QCoro::Task<void> SignInBloc::onSignInRequired(SignInRequired event)
{
    emitState(SignInProcess{});
    try {
        m_clearCache();
        co_await guard(m_userRepository->signIn(event.email, event.password));
        co_await guard(m_userRepository->cancelSubscription());
        const User user = co_await guard(m_userRepository->getCurrentUser());
        if (m_authentication) {
            m_authentication->add(AuthenticationSubscribe{});
            m_authentication->add(AuthenticationUserChanged{user});
        }
        emitState(SignInSuccess{});
    } catch (const std::exception &error) {
        emitState(SignInFailure{logError(QStringLiteral("authentication failed "), error)});
    }
}

} // namespace authentication
