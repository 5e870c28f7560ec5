#pragma once

#include <memory>

class DialogService;
class ExpressApiRepository;
namespace store {
class StoreBloc;
}
struct Shop;

namespace onboarding {

class Onboarding;

// The onboarding wizard as the home screen pushes it for a shop's first start: its OnboardingBloc on
// a shop repository of the shared client, as a child of the page. The caller removes the page when it
// emits `finished`.
Onboarding *buildOnboardingWizard(std::shared_ptr<ExpressApiRepository> api, const Shop &shop,
                                  store::StoreBloc &storeBloc, DialogService &dialogs);

} // namespace onboarding
