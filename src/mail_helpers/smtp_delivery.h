#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// What the mail module (smtp_delivery/) needs for one SMTP session: libcurl and the forty shared
// objects it brings are loaded the first time a mail is sent, not at every start of the program.

// The message is already built; the module only carries it to the server.
struct SmtpDelivery {
    QByteArray url;
    QByteArray username;
    QByteArray password;
    QByteArray from;
    QByteArray recipient;
    QByteArray message;
    bool implicitTls = false;
    std::optional<QByteArray> caFile;
};

inline constexpr char16_t smtpDeliveryModule[] = u"morvantis_mail_module";

// Prepares the mail library for the whole process; called on the caller's thread before each
// delivery, it does its work once.
using SmtpPrepareFunction = void();
inline constexpr char smtpPrepareSymbol[] = "morvantisSmtpPrepare";

// One blocking SMTP session, for a worker thread. Returns the error text, empty on success.
using SmtpDeliverFunction = QString(const SmtpDelivery &delivery);
inline constexpr char smtpDeliverSymbol[] = "morvantisSmtpDeliver";
