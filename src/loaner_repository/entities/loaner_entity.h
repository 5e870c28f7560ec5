#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QList>
#include <QString>

#include "device_repository/models/device.h"
#include "loaner_repository/models/loaner_history.h"

// The wire form of a loaner; nested as the loaner of a job.
struct LoanerEntity {
    QString loanerId;
    QString name;
    QString imei;
    Device device;
    std::optional<QString> jobNumber;
    QList<LoanerHistory> history;

    bool operator==(const LoanerEntity &) const = default;

    // Sorts the history newest first, whatever the order on the wire.
    static LoanerEntity fromJson(const nlohmann::ordered_json &json);
    // Never writes the holding job: the backend records it.
    nlohmann::ordered_json toJson() const;
};
