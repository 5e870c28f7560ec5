#include "navigation/home/home_menu_action.h"

#include <QPointer>

#include "navigation/home/home_bloc.h"

namespace home {

std::function<void()> openHomeMenu(HomeBloc *home)
{
    return [home = QPointer<HomeBloc>(home)] {
        if (home)
            home->add(HomeChangeMenu{.status = HomeStatus::settings});
    };
}

} // namespace home
