#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include "shop_repository/models/shop_smtp.h"

// The mail server refused the connection, the encryption, the log-in or the mail; the text is
// libcurl's description of what failed, or says that the program's mail module is missing.
class SmtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The plain-text body of the test mail: it names user name, host and port, never the password.
QString smtpTestMailBody(const ShopSmtp &smtp);

// The whole message as it goes to the server (CRLF line ends). Line breaks in the display name and
// the recipient are removed, so that typed text cannot add header lines.
QByteArray smtpTestMessage(const QString &senderName, const QString &recipient, const ShopSmtp &smtp,
                           const QDateTime &date);

// Sends the test mail from `smtp.username` (shown as `senderName`) to `recipient` through the shop's
// mail server, logging in with user name and password. With `ssl` the connection is TLS from its
// start; otherwise it must be upgraded with STARTTLS, and a server that cannot do that gets nothing,
// not even the password. Certificates are always verified. Runs on a worker thread; completes when
// the server accepted the mail, fails with SmtpError.
QCoro::Task<void> sendTestEmail(QString senderName, QString recipient, ShopSmtp smtp);

// Any plain-text mail through the shop's mail server, on the same terms as the test mail (above).
QByteArray smtpMessage(const QString &senderName, const QString &recipient, const ShopSmtp &smtp,
                       const QString &subject, const QString &body, const QDateTime &date);
QCoro::Task<void> sendSmtpMail(QString senderName, QString recipient, QString subject, QString body, ShopSmtp smtp);

// Test seam: a PEM file of certificate authorities to trust for the test mail, so that tests can
// verify their own self-signed server. Verification itself cannot be switched off.
void setSmtpCertificateAuthorityForTests(std::optional<QString> pemFile);
