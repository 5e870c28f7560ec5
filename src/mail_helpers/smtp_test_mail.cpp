/*
 * Builds plain-text mails and sends them through the mail module, which is loaded at run time.
 * sendTestEmail composes its body and goes through sendSmtpMail, which checks host and recipient,
 * fetches the module's two functions, fills an SmtpDelivery and runs the blocking session on a
 * worker thread. smtpMessage touches no network and takes the date as an argument. Bad input, a
 * module that is unavailable and a failed delivery surface as SmtpError. The one shared state is
 * the certificate file set for tests.
 */
#include "mail_helpers/smtp_test_mail.h"

#include <QCoro/QCoroFuture>
#include <QLocale>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include "core/modules/module_loader.h"
#include "mail_helpers/smtp_delivery.h"

namespace {

// A function-local static, created on first use; none means that curl's own certificate store
// applies.
std::optional<QString> &testCertificateAuthority()
{
    static std::optional<QString> file;
    return file;
}

// A line break would end a header and start another, so values are flattened to one line first:
// "Shop\r\nEast" becomes "Shop East".
QString withoutLineBreaks(QString text)
{
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    return text.trimmed();
}

// True for printable ASCII, 0x20 to 0x7e. Tabs and line breaks count as not ASCII, which callers
// have to allow for; an empty text passes.
bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return false;
    return true;
}

// "Name" <address>, the name encoded as RFC 2047 when it is not plain ASCII.
QByteArray mailbox(const QString &name, const QString &address)
{
    const QByteArray angle = '<' + address.toUtf8() + '>';
    if (name.isEmpty())
        return angle;
    if (isAscii(name)) {
        QString quoted = name;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added for a quote would be doubled too.
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return '"' + quoted.toLatin1() + "\" " + angle;
    }
    return "=?UTF-8?B?" + name.toUtf8().toBase64() + "?= " + angle;
}

QByteArray rfc2822Date(const QDateTime &date)
{
    // The C locale keeps day and month names English whatever the workstation's language. The zone
    // is turned into an offset for UTC alone, "12:00:00 UTC" becoming "12:00:00 +0000", so dates
    // should be passed in UTC.
    return QLocale::c()
        .toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t"))
        .toLatin1()
        .replace("UTC", "+0000");
}

} // namespace

void setSmtpCertificateAuthorityForTests(std::optional<QString> pemFile)
{
    testCertificateAuthority() = std::move(pemFile);
}

// Repeats the user name, host and port for the reader to compare; the password is left out because
// the text travels by mail.
QString smtpTestMailBody(const ShopSmtp &smtp)
{
    return QStringLiteral("Wenn Sie diese E-Mail erhalten haben, sind die Daten, die Sie in Morvantis eingegeben "
                          "haben korrekt.\n\nDie Daten, die Sie eingegeben haben sind wie folgt:\nBenutzername: ") +
           smtp.username + QStringLiteral("\nHost: ") + smtp.host + QStringLiteral("\nPort: ") +
           QString::number(smtp.port);
}

QByteArray smtpMessage(const QString &senderName, const QString &recipient, const ShopSmtp &smtp,
                       const QString &subject, const QString &body, const QDateTime &date)
{
    QByteArray message;
    message += "Date: " + rfc2822Date(date) + "\r\n";
    message += "From: " + mailbox(withoutLineBreaks(senderName), withoutLineBreaks(smtp.username)) + "\r\n";
    message += "To: " + mailbox({}, withoutLineBreaks(recipient)) + "\r\n";
    const QString cleanSubject = withoutLineBreaks(subject);
    if (isAscii(cleanSubject))
        message += "Subject: " + cleanSubject.toLatin1() + "\r\n";
    else
        message += "Subject: =?UTF-8?B?" + cleanSubject.toUtf8().toBase64() + "?=\r\n";
    // A fresh UUID each time, so two messages built from the same input still differ in this line.
    message += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@morvantis>\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    // Newlines are taken out for the check since isAscii rejects them; otherwise a plain text of
    // several lines would be sent as base64. A tab or carriage return in the body does lead to
    // base64.
    if (isAscii(QString(body).remove(u'\n'))) {
        message += "Content-Transfer-Encoding: 7bit\r\n\r\n";
        // Mail lines end in CRLF, while the body comes with bare newlines.
        message += body.toLatin1().replace("\n", "\r\n");
    } else {
        message += "Content-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray encoded = body.toUtf8().toBase64();
        // MIME allows at most 76 characters in a base64 line: 100 encoded characters become lines
        // of 76 and 24.
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            message += encoded.mid(i, 76) + "\r\n";
    }
    message += "\r\n";
    return message;
}

QByteArray smtpTestMessage(const QString &senderName, const QString &recipient, const ShopSmtp &smtp,
                           const QDateTime &date)
{
    // Subject and body match what sendTestEmail sends; a change to one has to be made in the
    // other.
    return smtpMessage(senderName, recipient, smtp, QStringLiteral("SMTP Server Test"), smtpTestMailBody(smtp), date);
}

QCoro::Task<void> sendTestEmail(QString senderName, QString recipient, ShopSmtp smtp)
{
    const QString body = smtpTestMailBody(smtp);
    co_await sendSmtpMail(senderName, recipient, QStringLiteral("SMTP Server Test"), body, smtp);
}

QCoro::Task<void> sendSmtpMail(QString senderName, QString recipient, QString subject, QString body, ShopSmtp smtp)
{
    QUrl url;
    url.setScheme(smtp.ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    // Strict mode rejects a malformed host instead of repairing it, so it ends in the error below
    // and not in a connection to some other name.
    url.setHost(smtp.host.trimmed(), QUrl::StrictMode);
    url.setPort(smtp.port);
    if (smtp.host.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty())
        throw SmtpError("Ungültiger Host: " + smtp.host.toStdString());
    const QString to = withoutLineBreaks(recipient);
    // The address is wrapped in angle brackets below and in the To header, so a bracket of its own
    // would break that form.
    if (to.isEmpty() || to.contains(u'<') || to.contains(u'>'))
        throw SmtpError("Ungültige Empfängeradresse: " + to.toStdString());

    SmtpDeliverFunction *deliver = nullptr;
    try {
        // Preparation runs here, on the calling thread, and before the delivery is started on a
        // worker. A module that cannot be loaded is reported as an SmtpError, so callers handle
        // one kind of failure.
        moduleFunction<SmtpPrepareFunction>(smtpDeliveryModule, smtpPrepareSymbol)();
        deliver = moduleFunction<SmtpDeliverFunction>(smtpDeliveryModule, smtpDeliverSymbol);
    } catch (const ModuleUnavailable &error) {
        throw SmtpError(error.shown().toStdString());
    }

    SmtpDelivery delivery;
    delivery.url = url.toEncoded();
    delivery.username = smtp.username.toUtf8();
    delivery.password = smtp.password.toUtf8();
    // The user name doubles as the sender's address, here in the envelope and in the From header
    // of the message.
    delivery.from = '<' + withoutLineBreaks(smtp.username).toUtf8() + '>';
    delivery.recipient = '<' + to.toUtf8() + '>';
    delivery.message = smtpMessage(senderName, to, smtp, subject, body, QDateTime::currentDateTimeUtc());
    delivery.implicitTls = smtp.ssl;
    // Copied into the delivery on the calling thread, so the worker never reads the shared
    // setting.
    if (testCertificateAuthority())
        delivery.caFile = testCertificateAuthority()->toLocal8Bit();

    // The worker gets its own copy of the delivery, and the caller's thread stays free while the
    // session blocks. An empty result means success.
    const QString failure = co_await QtConcurrent::run(deliver, delivery);
    if (!failure.isEmpty())
        throw SmtpError(failure.toStdString());
}
