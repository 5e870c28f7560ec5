#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

// The wire form of a device condition; nested as "condition" in jobs.
struct ConditionEntity {
    int conditionIndex = 0;
    QString name;

    bool operator==(const ConditionEntity &) const = default;

    static ConditionEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
