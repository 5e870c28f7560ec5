#include "scheduled_work_repository/models/tracked_time_summary.h"

#include <cmath>

#include "core/json/wire.h"

using wire::Json;

namespace {

// A number as it is or a text read with a decimal point; none when absent or unreadable.
std::optional<double> lenientNumber(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end())
        return std::nullopt;
    if (it->is_number())
        return it->get<double>();
    if (!it->is_string())
        return std::nullopt;
    bool ok = false;
    const double value = wire::toQString(it->get<std::string>()).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double summaryHours(const Json &json, const char *key)
{
    return lenientNumber(json, key).value_or(0);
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
    entry.hoursPerWeek = lenientNumber(json, "hours_per_week");
    entry.summary = TrackedTimeSummary::fromJson(json);
    return entry;
}
