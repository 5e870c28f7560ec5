#include "scheduled_work_repository/models/tracked_time_summary.h"

#include <cmath>

#include "core/json/wire.h"

using wire::Json;

namespace {

// A number as it is; a text read with a decimal point; anything unreadable 0.
double summaryHours(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it != json.end() && it->is_number())
        return it->get<double>();
    bool ok = false;
    const double value = wire::textFormOr(json, key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// The calendar day as written, without moving a UTC time into local time.
std::optional<QDate> summaryDay(const Json &json, const char *key)
{
    const QString text = wire::textFormOr(json, key);
    if (text.isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    QDate day = time.isValid() ? time.date() : QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

} // namespace

TrackedTimeSummary TrackedTimeSummary::fromJson(const Json &json)
{
    TrackedTimeSummary summary;
    if (!json.is_object())
        return summary;
    summary.from = wire::textFormOr(json, "from");
    summary.to = wire::textFormOr(json, "to");
    summary.trackedHours = summaryHours(json, "tracked_hours");
    summary.pendingHours = summaryHours(json, "pending_hours");
    summary.pauseHours = summaryHours(json, "pause_hours");
    summary.targetHours = summaryHours(json, "target_hours");
    summary.balanceHours = summaryHours(json, "balance_hours");
    summary.periodTargetHours = summaryHours(json, "period_target_hours");
    summary.totalBalanceHours = summaryHours(json, "total_balance_hours");
    summary.balanceBeforeHours = summaryHours(json, "balance_before_hours");
    summary.balanceSince = summaryDay(json, "balance_since");
    return summary;
}

TrackedTimeOverviewEntry TrackedTimeOverviewEntry::fromJson(const Json &json)
{
    TrackedTimeOverviewEntry entry;
    if (!json.is_object())
        return entry;
    entry.userEmail = wire::textFormOr(json, "user_email");
    entry.firstName = wire::textFormOr(json, "first_name");
    entry.lastName = wire::textFormOr(json, "last_name");
    if (const auto branch = json.find("branch_number"); branch != json.end()) {
        if (branch->is_number()) {
            const double value = std::trunc(branch->get<double>());
            if (std::abs(value) < 2e9)
                entry.branchNumber = int(value);
        } else if (branch->is_string()) {
            bool ok = false;
            const int value = wire::toQString(branch->get<std::string>()).trimmed().toInt(&ok);
            if (ok)
                entry.branchNumber = value;
        }
    }
    if (const auto hours = json.find("hours_per_week"); hours != json.end()) {
        if (hours->is_number()) {
            entry.hoursPerWeek = hours->get<double>();
        } else if (hours->is_string()) {
            bool ok = false;
            const double value = wire::toQString(hours->get<std::string>()).trimmed().toDouble(&ok);
            if (ok && std::isfinite(value))
                entry.hoursPerWeek = value;
        }
    }
    entry.summary = TrackedTimeSummary::fromJson(json);
    return entry;
}
