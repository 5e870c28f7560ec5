#pragma once

#include <functional>

namespace home {

class HomeBloc;

// What a page's menu button does: shows the home screen's menu (the settings page). Does nothing once
// `home` is gone, or when there is none.
std::function<void()> openHomeMenu(HomeBloc *home);

} // namespace home
