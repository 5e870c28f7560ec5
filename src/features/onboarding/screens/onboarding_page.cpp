#include "features/onboarding/screens/onboarding_page.h"

#include "features/onboarding/blocs/onboarding_bloc.h"
#include "features/onboarding/screens/onboarding.h"
#include "shop_repository/api_shop_repository.h"

using namespace store;

namespace onboarding {

Onboarding *buildOnboardingWizard(std::shared_ptr<ExpressApiRepository> api, const Shop &shop, StoreBloc &storeBloc,
                                  DialogService &dialogs)
{
    auto *bloc = new OnboardingBloc(std::make_shared<ApiShopRepository>(std::move(api)), shop);
    auto *page = new Onboarding(*bloc, storeBloc, dialogs);
    bloc->setParent(page);
    return page;
}

} // namespace onboarding
