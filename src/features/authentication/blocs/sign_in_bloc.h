#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/bloc/bloc_base.h"
#include "features/authentication/blocs/sign_in_event.h"
#include "features/authentication/blocs/sign_in_state.h"

class UserRepository;

namespace authentication {

class AuthenticationBloc;

// The sign-in form's state holder. A new SignInRequired is accepted in every state, also while one runs.
class SignInBloc : public Bloc<SignInState> {
public:
    // `clearCache` empties the process-wide cache, so nothing of an earlier session survives a sign-in
    // (the program passes a reset of cache()).
    SignInBloc(AuthenticationBloc *authentication, std::shared_ptr<UserRepository> userRepository,
               std::function<void()> clearCache, QObject *parent = nullptr);

    void add(const SignInRequired &event);

private:
    QCoro::Task<void> onSignInRequired(SignInRequired event);

    QPointer<AuthenticationBloc> m_authentication;
    std::shared_ptr<UserRepository> m_userRepository;
    std::function<void()> m_clearCache;
};

} // namespace authentication
