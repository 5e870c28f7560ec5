#include "shell/settings_placeholder_page.h"

#include "features/authentication/blocs/my_user_bloc.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_services.h"
#include "shop_repository/models/shop.h"

namespace home {

bool shownToAdmins(const HomeServices &services)
{
    if (!services.myUser)
        return false;
    const auto &user = services.myUser->state().user;
    return user && user->admin;
}

bool shownWithStoragePlaces(const HomeServices &services)
{
    if (!services.store)
        return false;
    const std::optional<Shop> &shop = services.store->state().store;
    return shop && shop->shopDetails && shop->shopDetails->useStoragePlaces;
}

} // namespace home
