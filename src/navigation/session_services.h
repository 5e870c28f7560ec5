#pragma once

#include <memory>

#include "navigation/session_holders.h"

// What the pages opened from the home screen take from the signed-in session: the shared client, the
// app-wide holders (pushed pages receive them unchanged and never close them) and the desktop's
// dialogs. Pages that need more derive their own services from it.
struct SessionServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    authentication::PartnerBloc *partner = nullptr;
    home::HomeBloc *home = nullptr;
    std::shared_ptr<DialogService> dialogs{};
};
