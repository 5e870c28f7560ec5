#pragma once

#include "navigation/session_holders.h"

namespace dashboard {

class Dashboard;

// The dashboard page as the home screen selects it: its own DashboardBloc as a child of the page, sent
// LoadStatisticsData once; the app-wide holders stay the caller's.
Dashboard *buildDashboardPage(authentication::MyUserBloc &myUserBloc, store::StoreBloc &storeBloc,
                              home::HomeBloc &homeBloc);

} // namespace dashboard
