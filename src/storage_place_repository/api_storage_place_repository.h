/*
 * Declares the storage place repository that works against the backend. It fills the
 * StoragePlaceRepository interface on top of ApiRecordRepository, which does the shared request,
 * parsing and live topic work; cancelSubscription is not overridden here and is left to that base.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "storage_place_repository/storage_place_repository.h"

class ApiStoragePlaceRepository : public ApiRecordRepository<StoragePlaceRepository, StoragePlace> {
public:
    explicit ApiStoragePlaceRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *storagePlace() override;

    QCoro::Task<std::pair<qint64, QList<StoragePlace>>> queryStoragePlaces(QString search,
                                                                           StoragePlaceQuery query = {}) override;
    QCoro::Task<StoragePlace> createStoragePlace(StoragePlace place) override;
    QCoro::Task<StoragePlace> updateStoragePlace(StoragePlace loaded, StoragePlace edited) override;
    QCoro::Task<void> deleteStoragePlace(StoragePlace place) override;
    QCoro::Task<void> downloadCsv() override;
};
