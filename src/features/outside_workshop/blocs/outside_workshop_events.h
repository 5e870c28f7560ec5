#pragma once

#include <QString>

#include "status_repository/models/status.h"

// Events of OutsideWorkshopBloc. Their names are common words, so they live in a namespace of their own.

namespace outside_workshop {

// The PIN is the one the workshop typed; only the backend checks it.
struct LoadOutsideWorkshopJob {
    QString jobNumber;
    QString pin;
};

struct ChangeStatus {
    Status status;
};

struct AddHistoryEntry {
    QString creator;
    QString message;
};

struct EditHistoryEntry {
    int index = 0;
    QString creator;
    QString message;
};

struct RemoveHistoryEntry {
    int index = 0;
};

struct CreateOutsideWorkshopKva {};

struct SaveOutsideWorkshopJob {};

} // namespace outside_workshop
