#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

// One inspection line of a bought device; the results use the codes of the job checklist.
struct BoughtDeviceChecklist {
    QString boughtDeviceChecklistId;
    QString boughtDeviceId;
    QString criteria;
    int before = 0; // result of the first check
    int after = 0;  // result of the second check

    bool operator==(const BoughtDeviceChecklist &) const = default;

    // Throws wire::ReadError.
    static BoughtDeviceChecklist fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
