#pragma once

#include <optional>

#include <QMetaType>
#include <QString>
#include <QStringList>

struct StoragePlaceEntity;
struct CsvImportAttribute;

// A numbered compartment for devices under repair, held by at most one job at a time.
struct StoragePlace {
    int storageIndex = 0;
    QString name;
    std::optional<QString> jobNumber; // the occupying job, as the backend reports it; none when free
    QStringList allowedCategories;    // device groups that may be stored here
    std::optional<int> branchNumber;

    bool operator==(const StoragePlace &) const = default;
    QString toString() const { return name; }

    static StoragePlace fromEntity(const StoragePlaceEntity &entity);
    StoragePlaceEntity toEntity() const;

    // The columns of a CSV import, each assigned to the file column of its own position; built anew per call.
    static QList<CsvImportAttribute> csvFields();
};
Q_DECLARE_METATYPE(StoragePlace)
