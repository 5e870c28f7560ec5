#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QString>
#include <QStringList>

// The wire form of a storage place; nested as "storage" in jobs.
struct StoragePlaceEntity {
    int storageIndex = 0;
    QString name;
    QStringList allowedCategories;
    std::optional<QString> jobNumber;
    std::optional<int> branchNumber;

    bool operator==(const StoragePlaceEntity &) const = default;

    static StoragePlaceEntity fromJson(const nlohmann::ordered_json &json);
    // The occupying job is never written: the backend decides which job holds a place.
    nlohmann::ordered_json toJson() const;
};
