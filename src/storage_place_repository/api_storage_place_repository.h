#pragma once

#include <memory>

#include "storage_place_repository/storage_place_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiStoragePlaceRepository : public StoragePlaceRepository {
public:
    explicit ApiStoragePlaceRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiStoragePlaceRepository() override;

    TopicStream *storagePlace() override;
    QCoro::Task<void> cancelSubscription() override;

    QCoro::Task<std::pair<qint64, QList<StoragePlace>>> queryStoragePlaces(QString search,
                                                                           StoragePlaceQuery query = {}) override;
    QCoro::Task<StoragePlace> createStoragePlace(StoragePlace place) override;
    QCoro::Task<StoragePlace> updateStoragePlace(StoragePlace loaded, StoragePlace edited) override;
    QCoro::Task<void> deleteStoragePlace(StoragePlace place) override;
    QCoro::Task<void> downloadCsv() override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
