#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/bloc/empty_event.h"
#include "navigation/home/home_state.h"
#include "navigation/home/home_status.h"

namespace home {

// Sent once by the application frame right after it created the holder, with the shop's
// reduced-colour setting (false when the shop has no details).
struct HomeLoadVersionComparison {
    bool reducedColor = false;
    bool operator==(const HomeLoadVersionComparison &) const = default;
};

// Switches the home page. An id is kept only for the page it belongs to; an empty id counts as not
// given. The calendar target is taken as given, without falling back to the current one.
struct HomeChangeMenu {
    HomeStatus status = HomeStatus::dashboard;
    std::optional<QString> jobId{};
    std::optional<QString> individualPartId{};
    std::optional<QString> invoiceId{};
    std::optional<QString> maintenanceId{};
    std::optional<QDateTime> calendarNavigationDate{};
    std::optional<QString> calendarHighlightEventId{};
    bool operator==(const HomeChangeMenu &) const = default;
};

// Sent just before the home screen opens an invoice or maintenance contract, and by the jobs page
// after it opened its job: every handed-over id is cleared.
struct ResetIds : EmptyEvent<ResetIds> {};

// Sent by the jobs and inventory pages when they begin to open their target; the ids the home screen
// opens itself (invoice, maintenance contract) stay.
struct OpenedTarget : EmptyEvent<OpenedTarget> {};

struct HomeShowOverlay {
    VersionOverlayData overlay;
    bool operator==(const HomeShowOverlay &) const = default;
};

struct HomeRemoveOverlay : EmptyEvent<HomeRemoveOverlay> {};

// A code from the home screen's scan field: "jb-", "pt-", "iv-" or "wt-" and an id, or a return card.
struct HomeOpenJob {
    QString scannedCode{};
    bool operator==(const HomeOpenJob &) const = default;
};

} // namespace home
