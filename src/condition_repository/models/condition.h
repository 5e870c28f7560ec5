#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

struct ConditionEntity;
struct CsvImportAttribute;

// A device condition recorded when a device is taken in.
struct Condition {
    int conditionIndex = 0;
    QString name;

    bool operator==(const Condition &) const = default;
    QString toString() const { return name; }

    static Condition fromEntity(const ConditionEntity &entity);
    ConditionEntity toEntity() const;

    // The columns of a CSV import, each assigned to the file column of its own position; built anew per call.
    static QList<CsvImportAttribute> csvFields();
};
Q_DECLARE_METATYPE(Condition)
