#pragma once

#include <QString>

#include "status_repository/models/status.h"

// Events of ThirdPartyBloc. Their names are common words, so they live in a namespace of their own.

namespace third_party {

// The PIN is the one the workshop typed; only the backend checks it.
struct LoadThirdPartyJob {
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

struct CreateThirdPartyKva {};

struct SaveThirdPartyJob {};

} // namespace third_party
