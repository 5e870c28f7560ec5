#include "features/dashboard/screens/dashboard_page.h"

#include "features/dashboard/blocs/dashboard_bloc.h"
#include "features/dashboard/screens/dashboard.h"

using namespace authentication;
using namespace home;
using namespace store;

namespace dashboard {

Dashboard *buildDashboardPage(MyUserBloc &myUserBloc, StoreBloc &storeBloc, HomeBloc &homeBloc)
{
    auto *bloc = new DashboardBloc;
    auto *page = new Dashboard(myUserBloc, storeBloc, homeBloc, *bloc);
    bloc->setParent(page);
    bloc->add(LoadStatisticsData{});
    return page;
}

} // namespace dashboard
