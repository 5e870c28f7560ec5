#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QString>

// One criterion of a job's intake and hand-back checklist.
struct JobChecklist {
    QString jobChecklistItemId; // empty until the backend stored it
    QString criteria;
    QString notes;
    // Results of the intake ("Eingangstest") and hand-back test ("Ausgangstest"): 0 a check mark,
    // 1 a cross, 2 a dash.
    int before = 0;
    int after = 0;

    // Throws wire::ReadError on a missing required key or a value of the wrong type.
    static JobChecklist fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    JobChecklist copyWith(std::optional<int> after = std::nullopt, std::optional<int> before = std::nullopt,
                          std::optional<QString> notes = std::nullopt) const;

    bool operator==(const JobChecklist &) const = default;
};
