#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>

#include "core/topics/topic_stream.h"
#include "storage_place_repository/models/storage_place.h"

struct StoragePlaceQuery {
    int offset = 0;
    bool showOnlyFree = false;                 // asks the free-places route instead
    std::optional<QString> specificGroup = {}; // only places that allow this device group; empty = any
};

// The storage places. Failures are thrown: the client's ApiError classes pass unchanged, an
// unreadable answer raises RecordParseError "Failed to parse storage data: ...".
class StoragePlaceRepository {
public:
    virtual ~StoragePlaceRepository() = default;

    // Live "storages" topic; connects on first read. Messages carry a StoragePlace.
    virtual TopicStream *storagePlace() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<StoragePlace>>> queryStoragePlaces(QString search,
                                                                                   StoragePlaceQuery query = {}) = 0;
    virtual QCoro::Task<StoragePlace> createStoragePlace(StoragePlace place) = 0;
    // Sent to the loaded place's number, so a changed number renames the place.
    virtual QCoro::Task<StoragePlace> updateStoragePlace(StoragePlace loaded, StoragePlace edited) = 0;
    virtual QCoro::Task<void> deleteStoragePlace(StoragePlace place) = 0;
    virtual QCoro::Task<void> downloadCsv() = 0;
};
