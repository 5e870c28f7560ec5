#pragma once

namespace home {
class HomeBloc;
}
namespace authentication {
class MyUserBloc;
}
namespace store {
class StoreBloc;
}

namespace dashboard {

class Dashboard;

// The dashboard page as the home screen selects it: its own DashboardBloc as a child of the page, sent
// LoadStatisticsData once; the app-wide holders stay the caller's.
Dashboard *buildDashboardPage(authentication::MyUserBloc &myUserBloc, store::StoreBloc &storeBloc,
                              home::HomeBloc &homeBloc);

} // namespace dashboard
