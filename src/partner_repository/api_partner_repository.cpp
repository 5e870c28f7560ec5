/*
 * Serves the shop's partner connections from the backend, leaving the record handling to
 * ApiRecordRepository, which the constructor sets up with a path, names, a reader and an error
 * prefix. Listing, removing and following pass straight to that base. Signing in takes its own
 * way: a POST yields an address, which is checked and only then handed to `openUrl`.
 */
#include "partner_repository/api_partner_repository.h"

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "partner_repository/entities/partner_connection_entity.h"

namespace {

// Given to the base and used by startLoginFlow as well, so that an unreadable sign-in answer
// carries the same prefix as an unreadable record.
const QString connectionDataText = QStringLiteral("Failed to parse partner connection data: ");

constexpr auto readConnection = &readThroughEntity<PartnerConnection, PartnerConnectionEntity>;

} // namespace

ApiPartnerRepository::ApiPartnerRepository(std::shared_ptr<ExpressApiRepository> api,
                                           std::function<bool(const QUrl &)> openUrl)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/partner-connections"), QStringLiteral("partnerConnections"),
                                           QStringLiteral("partnerConnection"), connectionDataText, readConnection})
    , m_openUrl(std::move(openUrl))
{
}

QCoro::Task<QList<PartnerConnection>> ApiPartnerRepository::listAllConnections()
{
    const std::pair<qint64, QList<PartnerConnection>> page =
        co_await queryRecords(QStringLiteral("/partner-connections"));
    co_return page.second;
}

// `partner` is taken by value because a coroutine keeps its parameters in its frame: the name is
// still needed after the request has been awaited.
QCoro::Task<std::optional<QUrl>> ApiPartnerRepository::startLoginFlow(PartnerConfiguration partner)
{
    const QString path = recordPath(partner.useCase) + QStringLiteral("/login");
    // The page that asked may close, and its holder take this repository with it, before the answer
    // comes: nothing of this object is touched after the request.
    const std::function<bool(const QUrl &)> openUrl = m_openUrl;
    const nlohmann::ordered_json answer = co_await m_api->authenticatedApiRequestSingle(RequestType::post, path);
    QUrl address;
    try {
        address = QUrl(wire::requireString(answer, "authorization_url"), QUrl::StrictMode);
        // The strict parse alone would let through relative text such as "login", which is a valid
        // URL without a host.
        if (!address.isValid() || address.host().isEmpty())
            throw wire::ReadError("key \"authorization_url\": not an address");
        if (address.scheme() != QLatin1String("https"))
            throw wire::ReadError("key \"authorization_url\": not an https address");
    } catch (const std::exception &error) {
        const QString text = wire::what(error);
        logger().error(QStringLiteral("Failed to parse partnerConnection update (") + text + u')', text,
                       currentStackTrace());
        throw RecordParseError(QString(connectionDataText + text).toStdString());
    }
    // The address carries the sign-in's state; it is never logged.
    if (openUrl && openUrl(address))
        co_return std::nullopt;
    // Also reached when no opener was given: an empty `openUrl` counts as not opened.
    logger().warning(QStringLiteral("The sign-in page of ") + partner.name + QStringLiteral(" could not be opened"));
    co_return address;
}

QCoro::Task<void> ApiPartnerRepository::removePartner(PartnerConfiguration partner)
{
    return deleteRecord(recordPath(partner.useCase));
}

QCoro::Task<TopicStream *> ApiPartnerRepository::connectedPartners()
{
    co_return recordStream();
}
