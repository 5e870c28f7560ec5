#pragma once

#include <QString>

// The form's two texts exactly as typed.
struct SignInRequired {
    QString email;
    QString password;
};
