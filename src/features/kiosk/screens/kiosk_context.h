#pragma once

class KioskBloc;
class MyUserBloc;
class StoreBloc;

// The holders every kiosk page reads: the kiosk's own, the shop and the signed-in user (none on the
// public kiosk). The start page owns the kiosk holder; the others belong to the application.
struct KioskContext {
    KioskBloc *bloc = nullptr;
    StoreBloc *store = nullptr;
    MyUserBloc *myUser = nullptr;
};
