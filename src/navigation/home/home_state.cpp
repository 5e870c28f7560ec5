#include "navigation/home/home_state.h"

namespace home {

HomeState HomeState::copyWith(const HomeStateChanges &changes) const
{
    HomeState next;
    next.status = changes.status.value_or(status);
    next.settings = changes.settings.value_or(settings);
    next.jobId = changes.jobId.applyTo(jobId);
    next.individualPartId = changes.individualPartId.applyTo(individualPartId);
    next.invoiceId = changes.invoiceId.applyTo(invoiceId);
    next.maintenanceId = changes.maintenanceId.applyTo(maintenanceId);
    next.deliveryNoteNumber = changes.deliveryNoteNumber.applyTo(deliveryNoteNumber);
    next.loading = changes.loading.value_or(false);
    next.overlay = changes.overlay.applyTo(overlay);
    next.calendarNavigationDate = changes.calendarNavigationDate.applyTo(calendarNavigationDate);
    next.calendarHighlightEventId = changes.calendarHighlightEventId.applyTo(calendarHighlightEventId);
    return next;
}

} // namespace home
