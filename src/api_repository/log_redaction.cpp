#include "api_repository/log_redaction.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

using Json = nlohmann::ordered_json;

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

void redactValue(Json &value)
{
    if (value.is_object()) {
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (isSecretKey(QString::fromStdString(member.key())))
                member.value() = "***";
            else
                redactValue(member.value());
        }
    } else if (value.is_array()) {
        for (Json &element : value)
            redactValue(element);
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get_ref<const std::string &>());
        const QString redacted = redactText(text);
        if (redacted != text)
            value = redacted.toStdString();
    }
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

QString redactText(const QString &text)
{
    static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)"));
    static const QRegularExpression address(QStringLiteral(R"(https?://[^\s"'<>]+)"));
    QString redacted = text;
    redacted.replace(jwt, QStringLiteral("***"));
    // From the end, so that the places of the addresses still ahead stay where they were found.
    QList<QRegularExpressionMatch> found;
    for (QRegularExpressionMatchIterator it = address.globalMatch(redacted); it.hasNext();)
        found.prepend(it.next());
    for (const QRegularExpressionMatch &match : found) {
        const QUrl url(match.captured(), QUrl::TolerantMode);
        if (url.hasQuery() || !url.userInfo().isEmpty())
            redacted.replace(match.capturedStart(), match.capturedLength(), redactUrl(url));
    }
    return redacted;
}

QString redactJson(const nlohmann::ordered_json &body)
{
    Json copy = body;
    redactValue(copy);
    // Invalid UTF-8 in a text is replaced rather than thrown over: this is only the log's copy.
    return QString::fromStdString(copy.dump(-1, ' ', false, Json::error_handler_t::replace));
}
