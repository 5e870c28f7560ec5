#include "features/store/blocs/store_state.h"

namespace store {

StoreState StoreState::copyWith(const StoreChanges &changes) const
{
    StoreState next = *this;
    if (changes.status)
        next.status = *changes.status;
    if (changes.store) {
        next.previousStore = store;
        next.store = *changes.store;
    }
    if (changes.availableVersion)
        next.availableVersion = changes.availableVersion;
    if (changes.users)
        next.users = changes.users;
    if (changes.statisticsYear)
        next.statisticsYear = changes.statisticsYear;
    if (changes.statisticDocument)
        next.statisticDocument = *changes.statisticDocument;
    if (changes.statisticDocumentYear)
        next.statisticDocumentYear = *changes.statisticDocumentYear;
    if (changes.workersMessage)
        next.workersMessage = *changes.workersMessage;
    if (changes.darkMode)
        next.darkMode = *changes.darkMode;
    if (changes.mobileMode)
        next.mobileMode = *changes.mobileMode;
    if (changes.message)
        next.message = changes.message;
    return next;
}

} // namespace store
