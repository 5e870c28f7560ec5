#pragma once

#include "navigation/session_holders.h"

namespace kiosk {

class KioskBloc;

// The holders every kiosk page reads: the kiosk's own, the shop and the signed-in user (none on the
// public kiosk). The start page owns the kiosk holder; the others belong to the application.
struct KioskContext {
    KioskBloc *bloc = nullptr;
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
};

} // namespace kiosk
