/*
 * Serves job statuses from the backend by turning each operation into a path and passing it to the
 * record helpers of the base class. The constructor gives that base the paths, names, error prefix
 * and reading function it works with. Lookups of a single status are list queries limited to one
 * record, and updates and deletions address a record by its status index.
 */
#include "status_repository/api_status_repository.h"

#include "api_repository/entity_reader.h"
#include "status_repository/entities/status_entity.h"

namespace {

constexpr auto readStatus = &readThroughEntity<Status, StatusEntity>;

} // namespace

ApiStatusRepository::ApiStatusRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api),
                          {QStringLiteral("/status"), QStringLiteral("status"), QStringLiteral("status"),
                           QStringLiteral("Failed to parse status data: "), readStatus})
{
}

QCoro::Task<std::pair<qint64, QList<Status>>> ApiStatusRepository::queryStatus(QString searchText,
                                                                               std::optional<int> count, int offset)
{
    return queryRecords(recordSearchPath(QStringLiteral("/status"), offset, searchText, count));
}

// No sort order is sent, so which status comes first rests on the backend's default order.
QCoro::Task<Status> ApiStatusRepository::getFirstStatus()
{
    return firstRecord(QStringLiteral("/status?take=1"), QStringLiteral("No status found"));
}

QCoro::Task<Status> ApiStatusRepository::getLastStatus()
{
    // The minus reverses the sort, so the highest index leads and is the one record taken.
    return firstRecord(QStringLiteral("/status?take=1&sort=-status_index"), QStringLiteral("No status found"));
}

QCoro::Task<Status> ApiStatusRepository::getKVAStauts()
{
    // kvaAsked has index 1, which gives /status?take=1&type=1.
    return firstRecord(QStringLiteral("/status?take=1&type=") + QString::number(statusTypeIndex(StatusType::kvaAsked)),
                       QStringLiteral("No status found"));
}

QCoro::Task<Status> ApiStatusRepository::createStatus(Status status)
{
    return createRecord(std::move(status));
}

QCoro::Task<Status> ApiStatusRepository::updateStatus(Status loaded, Status changed)
{
    // The path uses the loaded index because the edit may have changed it: going from 4 to 5 still
    // addresses record 4, while the new record is what gets sent.
    return updateRecord(recordPath(loaded.statusIndex), std::move(changed));
}

QCoro::Task<void> ApiStatusRepository::deleteStatus(Status status)
{
    return deleteRecord(recordPath(status.statusIndex));
}

QCoro::Task<void> ApiStatusRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("status"));
}

TopicStream *ApiStatusRepository::status()
{
    return recordStream();
}
