#pragma once

// Declares what the pages' headers point to from the signed-in session: the shared client, the
// app-wide state holders the home screen owns and the desktop's dialogs. A header that only carries
// pointers to them includes this in place of declaring each.

class DialogService;
class ExpressApiRepository;

namespace authentication {
class MyUserBloc;
class PartnerBloc;
} // namespace authentication

namespace home {
class HomeBloc;
struct HomeServices;
} // namespace home

namespace store {
class StoreBloc;
} // namespace store
