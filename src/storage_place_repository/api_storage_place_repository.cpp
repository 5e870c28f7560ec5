/*
 * Serves storage places from the backend by handing most of the work to the shared record base,
 * which the constructor sets up once with route, topic, record name, error text and reader. The
 * methods here mainly build a path and pick the base call; the CSV download goes straight to the
 * API client.
 */
#include "storage_place_repository/api_storage_place_repository.h"

#include "api_repository/entity_reader.h"
#include "storage_place_repository/entities/storage_place_entity.h"

namespace {

constexpr auto readStoragePlace = &readThroughEntity<StoragePlace, StoragePlaceEntity>;

} // namespace

ApiStoragePlaceRepository::ApiStoragePlaceRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api),
                          {QStringLiteral("/storages"), QStringLiteral("storages"), QStringLiteral("storage place"),
                           QStringLiteral("Failed to parse storage data: "), readStoragePlace})
{
}

TopicStream *ApiStoragePlaceRepository::storagePlace()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<StoragePlace>>>
ApiStoragePlaceRepository::queryStoragePlaces(QString search, StoragePlaceQuery query)
{
    const QString route = query.showOnlyFree ? QStringLiteral("/free-storages") : QStringLiteral("/storages");
    QString path = recordSearchPath(route, query.offset, search);
    // An absent and an empty group both leave the filter out. The "&" needs the query string that
    // recordSearchPath has begun, and the encoding keeps a group name with its own "&" in one
    // parameter.
    if (query.specificGroup && !query.specificGroup->isEmpty())
        path += QStringLiteral("&group=") + encodeQueryValue(*query.specificGroup);
    return queryRecords(path);
}

QCoro::Task<StoragePlace> ApiStoragePlaceRepository::createStoragePlace(StoragePlace place)
{
    return createRecord(std::move(place));
}

QCoro::Task<StoragePlace> ApiStoragePlaceRepository::updateStoragePlace(StoragePlace loaded, StoragePlace edited)
{
    // Moving place 4 to number 7 goes to the path of 4, with storage_index 7 in the body.
    return updateRecord(recordPath(loaded.storageIndex), std::move(edited));
}

QCoro::Task<void> ApiStoragePlaceRepository::deleteStoragePlace(StoragePlace place)
{
    return deleteRecord(recordPath(place.storageIndex));
}

QCoro::Task<void> ApiStoragePlaceRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("storage"));
}
