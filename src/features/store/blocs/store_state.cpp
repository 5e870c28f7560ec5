#include "features/store/blocs/store_state.h"

#include "core/bloc/replace_if_given.h"

namespace store {

StoreState StoreState::copyWith(const StoreChanges &changes) const
{
    StoreState next = *this;
    replaceIfGiven(next.status, changes.status);
    if (changes.store) {
        next.previousStore = store;
        next.store = *changes.store;
    }
    replaceIfGiven(next.availableVersion, changes.availableVersion);
    replaceIfGiven(next.users, changes.users);
    replaceIfGiven(next.statisticsYear, changes.statisticsYear);
    replaceIfGiven(next.statisticDocument, changes.statisticDocument);
    replaceIfGiven(next.statisticDocumentYear, changes.statisticDocumentYear);
    replaceIfGiven(next.workersMessage, changes.workersMessage);
    replaceIfGiven(next.darkMode, changes.darkMode);
    replaceIfGiven(next.mobileMode, changes.mobileMode);
    replaceIfGiven(next.message, changes.message);
    return next;
}

} // namespace store
