#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QDate>
#include <QString>

// A worker's hour totals for a period, as the backend computes them. Read only; never fails on values.
struct TrackedTimeSummary {
    QString from; // as sent
    QString to;
    double trackedHours = 0;
    double pendingHours = 0;
    double pauseHours = 0;
    double targetHours = 0;
    double balanceHours = 0;
    double periodTargetHours = 0;
    double totalBalanceHours = 0;
    double balanceBeforeHours = 0;
    std::optional<QDate> balanceSince;

    static TrackedTimeSummary fromJson(const nlohmann::ordered_json &json);

    bool operator==(const TrackedTimeSummary &) const = default;
};

// One worker's row of the weekly hours overview; the row carries the summary keys beside its own.
struct TrackedTimeOverviewEntry {
    QString userEmail;
    QString firstName;
    QString lastName;
    std::optional<int> branchNumber;
    std::optional<double> hoursPerWeek;
    TrackedTimeSummary summary;

    static TrackedTimeOverviewEntry fromJson(const nlohmann::ordered_json &json);

    bool operator==(const TrackedTimeOverviewEntry &) const = default;
};
