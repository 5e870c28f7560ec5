#pragma once

#include <QMetaType>
#include <QString>

struct ConditionEntity;

// A device condition recorded when a device is taken in.
struct Condition {
    int conditionIndex = 0;
    QString name;

    bool operator==(const Condition &) const = default;
    QString toString() const { return name; }

    static Condition fromEntity(const ConditionEntity &entity);
    ConditionEntity toEntity() const;
};
Q_DECLARE_METATYPE(Condition)
