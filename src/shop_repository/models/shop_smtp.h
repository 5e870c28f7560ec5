#pragma once

#include <QString>

// The shop's own mail server. The default value, all empty, stands for "no mail server": saving it
// removes the server on the backend.
struct ShopSmtp {
    int shopNumber = 0;
    QString host;
    int port = 0;
    QString username;
    QString senderEmail; // needed only when the log-in name is not the mail address
    QString password;    // a secret: never logged or shown in the clear
    bool ssl = false;

    bool isEmpty() const { return *this == ShopSmtp{}; }

    bool operator==(const ShopSmtp &) const = default;
};
