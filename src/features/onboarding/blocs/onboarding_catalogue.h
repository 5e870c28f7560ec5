#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include "features/onboarding/blocs/onboarding_state.h"

namespace onboarding {

// Where the wizard's catalogue pages get their categories and where the chosen ones go. There is no
// starter catalogue yet: the built-in one offers nothing and imports nothing.
class OnboardingCatalogue {
public:
    virtual ~OnboardingCatalogue() = default;

    virtual QCoro::Task<QList<DeviceCategory>> deviceCategories() = 0;
    virtual QCoro::Task<QList<ErrorCategory>> errorCategories() = 0;
    virtual QCoro::Task<void> importDevices(DeviceCategory category) = 0;
    virtual QCoro::Task<void> importErrors(ErrorCategory category) = 0;
};

class EmptyOnboardingCatalogue : public OnboardingCatalogue {
public:
    QCoro::Task<QList<DeviceCategory>> deviceCategories() override { co_return QList<DeviceCategory>{}; }
    QCoro::Task<QList<ErrorCategory>> errorCategories() override { co_return QList<ErrorCategory>{}; }
    QCoro::Task<void> importDevices(DeviceCategory) override { co_return; }
    QCoro::Task<void> importErrors(ErrorCategory) override { co_return; }
};

} // namespace onboarding
