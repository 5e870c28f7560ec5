#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "job_repository/models/job_history.h"
#include "status_repository/models/status.h"

namespace third_party {

enum class ThirdPartyStatus { loading, loaded, saved, error };

// The job page of an outside workshop: the shop it belongs to, the status the workshop picked and the
// history as edited on the page. Nothing of it is sent anywhere yet.
struct ThirdPartyState {
    ThirdPartyStatus status = ThirdPartyStatus::loaded;
    QString store;
    std::optional<Status> selectedStatus;
    std::optional<QList<JobHistory>> jobHistory;
    std::optional<QString> message;

    bool operator==(const ThirdPartyState &) const = default;

    struct Changes {
        std::optional<ThirdPartyStatus> status{};
        std::optional<Status> selectedStatus{};
        std::optional<QList<JobHistory>> jobHistory{};
        std::optional<QString> message{};
    };
    ThirdPartyState copyWith(Changes changes) const;
};

} // namespace third_party
