/*
 * Produces a changed copy of the settings, leaving the object it is called on as it was.
 */
#include "scheduled_work_repository/models/time_tracking_settings.h"

#include "scheduled_work_repository/entities/time_tracking_entities.h"

// Eight of the ten arguments are optional booleans, so swapped ones still compile; check their
// order at each call.
TimeTrackingSettings TimeTrackingSettings::copyWith(std::optional<bool> appStamping, std::optional<bool> gps,
                                                    std::optional<bool> manual, std::optional<bool> terminal,
                                                    std::optional<bool> deduct, std::optional<bool> gpsOn,
                                                    std::optional<int> radius, std::optional<bool> exitPin,
                                                    std::optional<std::optional<int>> maxPause,
                                                    std::optional<bool> pauses) const
{
    TimeTrackingSettings copy = *this;
    copy.appStampingEnabled = appStamping.value_or(appStampingEnabled);
    copy.autoApproveGpsEntries = gps.value_or(autoApproveGpsEntries);
    copy.autoApproveManualEntries = manual.value_or(autoApproveManualEntries);
    copy.autoApproveTerminalEntries = terminal.value_or(autoApproveTerminalEntries);
    copy.deductLegalBreaks = deduct.value_or(deductLegalBreaks);
    copy.gpsEnabled = gpsOn.value_or(gpsEnabled);
    copy.gpsRadiusMeters = radius.value_or(gpsRadiusMeters);
    copy.hasTerminalExitPin = exitPin.value_or(hasTerminalExitPin);
    // Two levels tell "not given" from "no limit". With a limit of 45, a bare std::nullopt keeps
    // 45, while an outer value holding an empty std::optional<int> clears it; value_or on a single
    // level could not express both.
    if (maxPause)
        copy.maxPauseMinutesPerDay = *maxPause;
    copy.pausesEnabled = pauses.value_or(pausesEnabled);
    return copy;
}
