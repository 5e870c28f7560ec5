#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "shop_repository/models/available_version.h"
#include "shop_repository/models/shop.h"
#include "statistics_repository/models/statistic_document.h"
#include "user_repository/models/user.h"

namespace store {

enum class StoreStatus {
    loading, // the initial status
    success,
    failure,
};

// The named, optional arguments of StoreState::copyWith; a field that is not given keeps its value.
// `store`, `statisticDocument`, `statisticDocumentYear` and `workersMessage` can be cleared: pass an
// empty inner value, as in `.store = std::optional<Shop>{}` (`.store = std::nullopt` means "not given").
struct StoreChanges {
    std::optional<StoreStatus> status = std::nullopt;
    std::optional<std::optional<Shop>> store = std::nullopt;
    std::optional<AvailableVersion> availableVersion = std::nullopt;
    std::optional<QList<User>> users = std::nullopt;
    std::optional<int> statisticsYear = std::nullopt;
    std::optional<std::optional<StatisticDocument>> statisticDocument = std::nullopt;
    std::optional<std::optional<int>> statisticDocumentYear = std::nullopt;
    std::optional<std::optional<QString>> workersMessage = std::nullopt;
    std::optional<bool> darkMode = std::nullopt;
    std::optional<bool> mobileMode = std::nullopt;
    std::optional<QString> message = std::nullopt;
};

// The app-wide shop state: the shop record, its workers, the newest program version, the statistics
// of a year and the workstation's display flags.
struct StoreState {
    StoreStatus status = StoreStatus::loading;
    std::optional<Shop> store;
    std::optional<Shop> previousStore;                // what `store` held before it was last set
    std::optional<AvailableVersion> availableVersion; // the newest program version on offer
    std::optional<QList<User>> users;                 // the shop's workers; none until loaded
    std::optional<int> statisticsYear;                // none: the backend's default year
    std::optional<StatisticDocument> statisticDocument;
    // The year `statisticDocument` belongs to (none: the backend's default year). It differs from
    // `statisticsYear` while another year loads; whatever names the figures' year reads this one.
    std::optional<int> statisticDocumentYear;
    // Why the shop's workers could not be loaded; none once they loaded. The workers' list never
    // changes `status`: that is the shop's (and the statistics'), so it alone decides start-up.
    std::optional<QString> workersMessage;
    bool darkMode = false;
    bool mobileMode = false;        // the window was narrower than 600 pixels when the splash page first showed
    std::optional<QString> message; // the text of the last failure; kept through later states

    // Whenever `store` is given, `previousStore` becomes the old `store`.
    StoreState copyWith(const StoreChanges &changes) const;

    bool operator==(const StoreState &) const = default;
};

} // namespace store

Q_DECLARE_METATYPE(store::StoreState)
