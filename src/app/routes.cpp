#include "app/routes.h"

#include <QStringList>
#include <QUrl>

namespace {

// Shop numbers in a station's location are strict decimal whole numbers.
std::optional<int> strictNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QString> queryValue(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

RouteMatch matchLocation(const QString &location)
{
    const QUrl url(location);
    if (!url.isValid())
        return UnknownLocation{location};
    const QUrlQuery query(url);
    // Split before decoding, so that an encoded "/" inside a job number stays inside its segment.
    QStringList segments;
    for (const QString &part : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    const auto is = [&](std::initializer_list<const char *> prefix) {
        if (segments.size() < qsizetype(prefix.size()))
            return false;
        qsizetype i = 0;
        for (const char *part : prefix) {
            if (segments[i++] != QLatin1String(part))
                return false;
        }
        return true;
    };

    if (segments.isEmpty())
        return RootLocation{};
    if (segments == QStringList{QStringLiteral("404")})
        return NotFoundLocation{};
    if (segments == QStringList{QStringLiteral("authentication"), QStringLiteral("lexoffice")})
        return LexofficeReturnLocation{query};

    if (is({"frontend", "kiosk", "store"}) && segments.size() == 4) {
        const std::optional<int> shop = strictNumber(segments[3]);
        if (!shop)
            return NotFoundLocation{};
        return KioskLocation{*shop, queryValue(query, QStringLiteral("email")),
                             queryValue(query, QStringLiteral("code"))};
    }
    if (is({"frontend", "calendar", "store"}) && segments.size() == 4) {
        const std::optional<int> shop = strictNumber(segments[3]);
        if (!shop)
            return NotFoundLocation{};
        bool branchOk = false;
        const int branch = query.queryItemValue(QStringLiteral("branch")).trimmed().toInt(&branchOk);
        return PublicCalendarLocation{*shop, branchOk ? branch : PublicCalendarLocation::defaultBranch,
                                      queryValue(query, QStringLiteral("job")),
                                      queryValue(query, QStringLiteral("plz"))};
    }
    if (is({"frontend", "worker", "store"}) && segments.size() == 4)
        return WorkshopLoginLocation{segments[3], queryValue(query, QStringLiteral("errorMessage"))};
    if (is({"frontend", "worker", "store"}) && segments.size() == 6)
        return WorkshopJobLocation{segments[3], segments[4], segments[5]};
    if (is({"frontend", "customer", "store"}) && segments.size() == 6)
        return CustomerLinkLocation{segments[3], segments[4]};
    return UnknownLocation{location};
}

QString namedLocation(const QString &name)
{
    return name == QStringLiteral("notFound") ? QStringLiteral("/404") : QString();
}

Router::Router(QString initialLocation, QObject *parent)
    : QObject(parent)
    , m_location(std::move(initialLocation))
{
}

void Router::go(const QString &location)
{
    m_location = location;
    Q_EMIT locationChanged(m_location);
}

void Router::goNamed(const QString &name)
{
    const QString location = namedLocation(name);
    if (!location.isEmpty())
        go(location);
}
