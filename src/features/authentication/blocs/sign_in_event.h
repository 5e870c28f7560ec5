#pragma once

#include <QString>

namespace authentication {

// The form's two texts exactly as typed.
struct SignInRequired {
    QString email;
    QString password;
};

} // namespace authentication
