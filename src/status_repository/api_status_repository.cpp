#include "status_repository/api_status_repository.h"

#include "api_repository/api_error.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "status_repository/entities/status_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse status data: ");

Status readStatus(const nlohmann::ordered_json &json)
{
    return Status::fromEntity(StatusEntity::fromJson(json));
}

} // namespace

ApiStatusRepository::ApiStatusRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<Status>(m_api, QStringLiteral("status"),
                                                                    QStringLiteral("status"), readStatus))
{
}

ApiStatusRepository::~ApiStatusRepository() = default;

QCoro::Task<std::pair<qint64, QList<Status>>> ApiStatusRepository::queryStatus(QString searchText,
                                                                               std::optional<int> count, int offset)
{
    QString path = QStringLiteral("/status?");
    if (count)
        path += QStringLiteral("take=") + QString::number(*count);
    path += QStringLiteral("&skip=") + QString::number(offset) + QStringLiteral("&all=") + encodeQueryValue(searchText);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    co_return parseRecordList<Status>(response, dataText, readStatus);
}

QCoro::Task<Status> ApiStatusRepository::firstOfList(QString path)
{
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    if (response.entities.empty())
        throw NotFoundError(QStringLiteral("No status found"));
    co_return parseRecord(dataText, [&] { return readStatus(response.entities.front()); });
}

QCoro::Task<Status> ApiStatusRepository::getFirstStatus()
{
    return firstOfList(QStringLiteral("/status?take=1"));
}

QCoro::Task<Status> ApiStatusRepository::getLastStatus()
{
    return firstOfList(QStringLiteral("/status?take=1&sort=-status_index"));
}

QCoro::Task<Status> ApiStatusRepository::getKVAStauts()
{
    return firstOfList(QStringLiteral("/status?take=1&type=") + QString::number(statusTypeIndex(StatusType::kvaAsked)));
}

QCoro::Task<Status> ApiStatusRepository::createStatus(Status status)
{
    const nlohmann::ordered_json answer = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/status"), withBody(status.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readStatus(answer); });
}

QCoro::Task<Status> ApiStatusRepository::updateStatus(Status loaded, Status changed)
{
    const nlohmann::ordered_json answer = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/status/") + QString::number(loaded.statusIndex),
        withBody(changed.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readStatus(answer); });
}

QCoro::Task<void> ApiStatusRepository::deleteStatus(Status status)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_,
                                                  QStringLiteral("/status/") + QString::number(status.statusIndex));
}

QCoro::Task<void> ApiStatusRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("status"));
}

TopicStream *ApiStatusRepository::status()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiStatusRepository::cancelSubscription()
{
    return m_subscription->cancel();
}
