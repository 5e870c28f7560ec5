#include "mail_helpers/smtp_test_mail.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

#include <QCoro/QCoroFuture>
#include <QLocale>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace {

std::optional<QString> &testCertificateAuthority()
{
    static std::optional<QString> file;
    return file;
}

QString withoutLineBreaks(QString text)
{
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    return text.trimmed();
}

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
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return '"' + quoted.toLatin1() + "\" " + angle;
    }
    return "=?UTF-8?B?" + name.toUtf8().toBase64() + "?= " + angle;
}

QByteArray rfc2822Date(const QDateTime &date)
{
    return QLocale::c()
        .toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t"))
        .toLatin1()
        .replace("UTC", "+0000");
}

struct Upload {
    QByteArray data;
    qsizetype sent = 0;
};

size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = upload->data.size() - upload->sent;
    const qsizetype chunk = std::min(room, left);
    std::memcpy(buffer, upload->data.constData() + upload->sent, size_t(chunk));
    upload->sent += chunk;
    return size_t(chunk);
}

struct Delivery {
    QByteArray url;
    QByteArray username;
    QByteArray password;
    QByteArray from;
    QByteArray recipient;
    QByteArray message;
    bool implicitTls = false;
    std::optional<QByteArray> caFile;
};

// Runs on a worker thread: one blocking SMTP session. Returns the error text, empty on success.
QString deliver(const Delivery &delivery)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return QStringLiteral("Die Mail-Bibliothek konnte nicht gestartet werden.");
    char errors[CURL_ERROR_SIZE] = {};
    Upload upload{delivery.message, 0};
    curl_slist *recipients = curl_slist_append(nullptr, delivery.recipient.constData());
    const auto freeRecipients = qScopeGuard([recipients] { curl_slist_free_all(recipients); });

    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(handle, CURLOPT_URL, delivery.url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, delivery.implicitTls ? "smtps" : "smtp");
    // Without implicit TLS the session must be upgraded: curl gives up before the log-in otherwise.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (delivery.caFile)
        curl_easy_setopt(handle, CURLOPT_CAINFO, delivery.caFile->constData());
    if (!delivery.username.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, delivery.username.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, delivery.password.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, delivery.from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return {};
    const QString detail = QString::fromUtf8(errors).trimmed();
    return QString::fromUtf8(curl_easy_strerror(result)) +
           (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')');
}

} // namespace

void setSmtpCertificateAuthorityForTests(std::optional<QString> pemFile)
{
    testCertificateAuthority() = std::move(pemFile);
}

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
    message += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@morvantis>\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    if (isAscii(QString(body).remove(u'\n'))) {
        message += "Content-Transfer-Encoding: 7bit\r\n\r\n";
        message += body.toLatin1().replace("\n", "\r\n");
    } else {
        message += "Content-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray encoded = body.toUtf8().toBase64();
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            message += encoded.mid(i, 76) + "\r\n";
    }
    message += "\r\n";
    return message;
}

QByteArray smtpTestMessage(const QString &senderName, const QString &recipient, const ShopSmtp &smtp,
                           const QDateTime &date)
{
    return smtpMessage(senderName, recipient, smtp, QStringLiteral("SMTP Server Test"), smtpTestMailBody(smtp), date);
}

QCoro::Task<void> sendTestEmail(QString senderName, QString recipient, ShopSmtp smtp)
{
    const QString body = smtpTestMailBody(smtp);
    co_await sendSmtpMail(senderName, recipient, QStringLiteral("SMTP Server Test"), body, smtp);
}

QCoro::Task<void> sendSmtpMail(QString senderName, QString recipient, QString subject, QString body, ShopSmtp smtp)
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    QUrl url;
    url.setScheme(smtp.ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(smtp.host.trimmed(), QUrl::StrictMode);
    url.setPort(smtp.port);
    if (smtp.host.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty())
        throw SmtpError("Ungültiger Host: " + smtp.host.toStdString());
    const QString to = withoutLineBreaks(recipient);
    if (to.isEmpty() || to.contains(u'<') || to.contains(u'>'))
        throw SmtpError("Ungültige Empfängeradresse: " + to.toStdString());

    Delivery delivery;
    delivery.url = url.toEncoded();
    delivery.username = smtp.username.toUtf8();
    delivery.password = smtp.password.toUtf8();
    delivery.from = '<' + withoutLineBreaks(smtp.username).toUtf8() + '>';
    delivery.recipient = '<' + to.toUtf8() + '>';
    delivery.message = smtpMessage(senderName, to, smtp, subject, body, QDateTime::currentDateTimeUtc());
    delivery.implicitTls = smtp.ssl;
    if (testCertificateAuthority())
        delivery.caFile = testCertificateAuthority()->toLocal8Bit();

    const QString failure = co_await QtConcurrent::run(deliver, delivery);
    if (!failure.isEmpty())
        throw SmtpError(failure.toStdString());
}
