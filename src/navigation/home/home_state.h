#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/bloc/optional_change.h"
#include "navigation/home/home_status.h"

namespace home {

// What the home screen needs to build the what's-new overlay; the overlay itself is a widget of the
// home screen, built from this when the state holds one.
struct VersionOverlayData {
    // The shop's reduced-colour setting: the overlay greys its note icons.
    bool reducedColor = false;

    bool operator==(const VersionOverlayData &) const = default;
};

struct HomeStateChanges;

// The home screen's page, the record a page is to open once it is built, the busy overlay and the
// what's-new overlay.
struct HomeState {
    HomeStatus status = HomeStatus::dashboard;
    // True exactly for the settings hub and its sub-pages.
    bool settings = false;
    std::optional<QString> jobId;
    std::optional<QString> individualPartId;
    std::optional<QString> invoiceId;
    std::optional<QString> maintenanceId;
    // Opened by the inventory page; no event of the home state holder sets it, the resets clear it.
    std::optional<QString> deliveryNoteNumber;
    bool loading = false;
    std::optional<VersionOverlayData> overlay;
    std::optional<QDateTime> calendarNavigationDate;
    std::optional<QString> calendarHighlightEventId;

    bool operator==(const HomeState &) const = default;

    // `loading` is the exception to "not given keeps": not given, it becomes false, so every change of
    // the home state also removes the busy overlay unless it asks for it.
    HomeState copyWith(const HomeStateChanges &changes) const;
};

struct HomeStateChanges {
    std::optional<HomeStatus> status{};
    std::optional<bool> settings{};
    OptionalChange<QString> jobId{};
    OptionalChange<QString> individualPartId{};
    OptionalChange<QString> invoiceId{};
    OptionalChange<QString> maintenanceId{};
    OptionalChange<QString> deliveryNoteNumber{};
    std::optional<bool> loading{};
    OptionalChange<VersionOverlayData> overlay{};
    OptionalChange<QDateTime> calendarNavigationDate{};
    OptionalChange<QString> calendarHighlightEventId{};
};

} // namespace home
