/*
 * Carries one finished message to an SMTP server with libcurl. The two exported functions are
 * looked up by name at run time: the prepare function must have run before a delivery, which then
 * sets up its own curl handle, feeds the message through readMessage and returns an error text or
 * an empty string. Deliveries share no state beyond curl's global set-up.
 */
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <type_traits>

#include <QScopeGuard>

#include "mail_helpers/smtp_delivery.h"

namespace {

// The message and how much of it curl has taken; `sent` stays between 0 and the size of the data.
struct Upload {
    QByteArray data;
    qsizetype sent = 0;
};

// Called by curl until it returns 0, which ends the upload. With 1000 bytes to send and room for
// 600, the calls return 600, 400 and 0.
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

} // namespace

extern "C" Q_DECL_EXPORT void morvantisSmtpPrepare()
{
    static std::once_flag curlReady;
    // call_once keeps two threads from running the global set-up at the same time or twice.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

extern "C" Q_DECL_EXPORT QString morvantisSmtpDeliver(const SmtpDelivery &delivery)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return QStringLiteral("Die Mail-Bibliothek konnte nicht gestartet werden.");
    char errors[CURL_ERROR_SIZE] = {};
    Upload upload{delivery.message, 0};
    curl_slist *recipients = curl_slist_append(nullptr, delivery.recipient.constData());
    // curl keeps the pointer to the list without copying it, so the list may be freed only after
    // the transfer; the guard does so on each way out.
    const auto freeRecipients = qScopeGuard([recipients] { curl_slist_free_all(recipients); });

    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(handle, CURLOPT_URL, delivery.url.constData());
    // The URL's scheme must agree with implicitTls, as curl refuses a scheme that is not named
    // here.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, delivery.implicitTls ? "smtps" : "smtp");
    // Without implicit TLS the session must be upgraded: curl gives up before the log-in otherwise.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (delivery.caFile)
        curl_easy_setopt(handle, CURLOPT_CAINFO, delivery.caFile->constData());
    // Without a user name no credentials are set, for servers that take mail without a log-in.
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
    // Limits in seconds: 20 for connecting and 60 for the whole transfer, so a silent server
    // cannot hold the worker thread for good.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
    // Keeps curl from using signals for its timeouts, which would be unsafe off the main thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return {};
    // The buffer starts zeroed, so it reads as empty when curl wrote no detail; the brackets are
    // then left out.
    const QString detail = QString::fromUtf8(errors).trimmed();
    return QString::fromUtf8(curl_easy_strerror(result)) +
           (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')');
}

// Symbols exported as extern "C" carry no parameter types, so a signature that drifted from the
// header would still load. These checks stop that at compile time.
static_assert(std::is_same_v<decltype(morvantisSmtpPrepare), SmtpPrepareFunction>);
static_assert(std::is_same_v<decltype(morvantisSmtpDeliver), SmtpDeliverFunction>);
