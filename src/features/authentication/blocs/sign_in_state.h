#pragma once

#include <variant>

#include <QString>

namespace authentication {

struct SignInInitial {
    bool operator==(const SignInInitial &) const = default;
};

// A sign-in is running.
struct SignInProcess {
    bool operator==(const SignInProcess &) const = default;
};

struct SignInSuccess {
    bool operator==(const SignInSuccess &) const = default;
};

struct SignInFailure {
    QString message; // the error's text, shown in the flush bar

    bool operator==(const SignInFailure &) const = default;
};

// Starts as SignInInitial.
using SignInState = std::variant<SignInInitial, SignInProcess, SignInSuccess, SignInFailure>;

} // namespace authentication
