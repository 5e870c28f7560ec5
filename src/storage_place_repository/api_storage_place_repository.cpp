#include "storage_place_repository/api_storage_place_repository.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "storage_place_repository/entities/storage_place_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse storage data: ");

StoragePlace readStoragePlace(const nlohmann::ordered_json &json)
{
    return StoragePlace::fromEntity(StoragePlaceEntity::fromJson(json));
}

QString storagePath(int storageIndex)
{
    return QStringLiteral("/storages/") + QString::number(storageIndex);
}

} // namespace

ApiStoragePlaceRepository::ApiStoragePlaceRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<StoragePlace>(
          m_api, QStringLiteral("storages"), QStringLiteral("storage place"), readStoragePlace))
{
}

ApiStoragePlaceRepository::~ApiStoragePlaceRepository() = default;

TopicStream *ApiStoragePlaceRepository::storagePlace()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiStoragePlaceRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}

QCoro::Task<std::pair<qint64, QList<StoragePlace>>>
ApiStoragePlaceRepository::queryStoragePlaces(QString search, StoragePlaceQuery query)
{
    QString path = query.showOnlyFree ? QStringLiteral("/free-storages") : QStringLiteral("/storages");
    path += QStringLiteral("?take=25&skip=") + QString::number(query.offset) + QStringLiteral("&all=") +
            encodeQueryValue(search);
    if (query.specificGroup && !query.specificGroup->isEmpty())
        path += QStringLiteral("&group=") + encodeQueryValue(*query.specificGroup);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    co_return parseRecordList<StoragePlace>(response, dataText, readStoragePlace);
}

QCoro::Task<StoragePlace> ApiStoragePlaceRepository::createStoragePlace(StoragePlace place)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/storages"), withBody(place.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readStoragePlace(json); });
}

QCoro::Task<StoragePlace> ApiStoragePlaceRepository::updateStoragePlace(StoragePlace loaded, StoragePlace edited)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, storagePath(loaded.storageIndex), withBody(edited.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readStoragePlace(json); });
}

QCoro::Task<void> ApiStoragePlaceRepository::deleteStoragePlace(StoragePlace place)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, storagePath(place.storageIndex));
}

QCoro::Task<void> ApiStoragePlaceRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("storage"));
}
