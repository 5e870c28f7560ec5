#include "features/onboarding/blocs/onboarding_state.h"

namespace onboarding {

OnboardingState OnboardingState::copyWith(const OnboardingChanges &changes) const
{
    OnboardingState next = *this;
    if (changes.status)
        next.status = *changes.status;
    if (changes.primaryColor)
        next.primaryColor = *changes.primaryColor;
    if (changes.secondaryColor)
        next.secondaryColor = *changes.secondaryColor;
    if (changes.deviceCategories)
        next.deviceCategories = *changes.deviceCategories;
    if (changes.selectedDeviceCategories)
        next.selectedDeviceCategories = *changes.selectedDeviceCategories;
    if (changes.errorCategories)
        next.errorCategories = *changes.errorCategories;
    if (changes.selectedErrorCategories)
        next.selectedErrorCategories = *changes.selectedErrorCategories;
    if (changes.loading)
        next.loading = *changes.loading;
    if (changes.error)
        next.error = *changes.error;
    if (changes.message)
        next.message = *changes.message;
    return next;
}

} // namespace onboarding
