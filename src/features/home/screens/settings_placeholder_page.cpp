#include "features/home/screens/settings_placeholder_page.h"

#include "features/authentication/blocs/my_user_bloc.h"
#include "features/home/screens/home_services.h"

bool shownToAdmins(const HomeServices &services)
{
    if (!services.myUser)
        return false;
    const auto &user = services.myUser->state().user;
    return user && user->admin;
}
