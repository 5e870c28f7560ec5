#pragma once

class Dashboard;
class HomeBloc;
class MyUserBloc;
class StoreBloc;

// The dashboard page as the home screen selects it: its own DashboardBloc as a child of the page, sent
// LoadStatisticsData once; the app-wide holders stay the caller's.
Dashboard *buildDashboardPage(MyUserBloc &myUserBloc, StoreBloc &storeBloc, HomeBloc &homeBloc);
