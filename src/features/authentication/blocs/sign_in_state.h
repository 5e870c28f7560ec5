#pragma once

#include <variant>

#include <QString>

#include "core/bloc/empty_event.h"

namespace authentication {

struct SignInInitial : EmptyEvent<SignInInitial> {};

// A sign-in is running.
struct SignInProcess : EmptyEvent<SignInProcess> {};

struct SignInSuccess : EmptyEvent<SignInSuccess> {};

struct SignInFailure {
    QString message; // the error's text, shown in the flush bar

    bool operator==(const SignInFailure &) const = default;
};

// Starts as SignInInitial.
using SignInState = std::variant<SignInInitial, SignInProcess, SignInSuccess, SignInFailure>;

} // namespace authentication
