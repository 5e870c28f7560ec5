#pragma once

#include <optional>

#include "core/utils/data_backed.h"

class TimeTrackingSettingsEntity;

struct TimeTrackingSettingsData {
    bool autoApproveManualEntries = false;
    bool autoApproveGpsEntries = false;
    bool autoApproveTagEntries = true;
    bool autoApproveTerminalEntries = false;
    bool appStampingEnabled = true;
    bool pausesEnabled = false;
    std::optional<int> maxPauseMinutesPerDay; // none: unlimited
    bool deductLegalBreaks = false;
    bool gpsEnabled = false;
    int gpsRadiusMeters = 150;
    bool hasTerminalExitPin = false; // read only; set through the terminal client

    bool operator==(const TimeTrackingSettingsData &) const = default;
};

// The shop-wide configuration of time tracking that the backend applies.
class TimeTrackingSettings
    : public EntityBacked<TimeTrackingSettings, TimeTrackingSettingsData, TimeTrackingSettingsEntity> {
public:
    using EntityBacked::EntityBacked;

    // An omitted limit keeps it; an explicit none (`std::optional<int>{}` inside) removes it. The tag
    // approval has no argument: a copy always keeps it.
    TimeTrackingSettings copyWith(std::optional<bool> appStampingEnabled = std::nullopt,
                                  std::optional<bool> autoApproveGpsEntries = std::nullopt,
                                  std::optional<bool> autoApproveManualEntries = std::nullopt,
                                  std::optional<bool> autoApproveTerminalEntries = std::nullopt,
                                  std::optional<bool> deductLegalBreaks = std::nullopt,
                                  std::optional<bool> gpsEnabled = std::nullopt,
                                  std::optional<int> gpsRadiusMeters = std::nullopt,
                                  std::optional<bool> hasTerminalExitPin = std::nullopt,
                                  std::optional<std::optional<int>> maxPauseMinutesPerDay = std::nullopt,
                                  std::optional<bool> pausesEnabled = std::nullopt) const;

    bool operator==(const TimeTrackingSettings &) const = default;
};
