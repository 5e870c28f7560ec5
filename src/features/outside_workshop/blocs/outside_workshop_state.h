#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "job_repository/models/job.h"
#include "job_repository/models/job_history.h"
#include "status_repository/models/status.h"

namespace outside_workshop {

enum class OutsideWorkshopStatus { loading, loaded, saved, error };

// The job page of an outside workshop: the shop it belongs to, the job as the backend shows it to the
// workshop once the PIN was accepted, the status the workshop picked and its history entries as edited
// on the page.
struct OutsideWorkshopState {
    OutsideWorkshopStatus status = OutsideWorkshopStatus::loaded;
    QString store{};
    std::optional<Status> selectedStatus{};
    std::optional<QList<JobHistory>> jobHistory{};
    std::optional<QString> message{};
    // None until the backend accepted the PIN.
    std::optional<Job> job{};
    // The statuses the workshop may pick.
    QList<Status> statuses{};
    // The error means the workshop cannot see the job (wrong PIN, access switched off, no such job):
    // the page goes back to the sign-in with the message.
    bool backToSignIn = false;

    bool operator==(const OutsideWorkshopState &) const = default;
};

} // namespace outside_workshop
