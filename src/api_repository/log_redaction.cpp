#include "api_repository/url_redaction.h"

#include <QUrlQuery>

namespace {

bool isSecretKey(const QString &key)
{
    static const QStringList secretParts = {
        QStringLiteral("token"),      QStringLiteral("password"), QStringLiteral("secret"), QStringLiteral("signature"),
        QStringLiteral("credential"), QStringLiteral("pin"),      QStringLiteral("code"),   QStringLiteral("key"),
        QStringLiteral("sig"),        QStringLiteral("auth"),
    };
    const QString lower = key.toLower();
    return std::any_of(secretParts.cbegin(), secretParts.cend(),
                       [&](const QString &part) { return lower.contains(part); });
}

} // namespace

QString redactUrl(const QUrl &url, bool allQueryValues)
{
    if (!url.hasQuery())
        return url.toString(QUrl::RemoveUserInfo);
    QUrlQuery query(url);
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
    for (auto &[key, value] : items)
        if (allQueryValues || isSecretKey(QUrl::fromPercentEncoding(key.toUtf8())))
            value = QStringLiteral("***");
    QUrlQuery redacted;
    redacted.setQueryItems(items);
    QUrl copy = url;
    copy.setQuery(redacted.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return copy.toString(QUrl::RemoveUserInfo);
}
