// Draws the outside workshop's sign-in page (with an error message) and its busy job page offscreen
// into PNG files for looking at them.

#include "features/third_party/blocs/third_party_bloc.h"
#include "features/third_party/screens/third_party_job.h"
#include "features/third_party/screens/third_party_login.h"
#include "support/widget_gallery.h"

int main(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        {
            QWidget window;
            window.resize(1000, 700);
            auto *login =
                new ThirdPartyLogin(QStringLiteral("1001"), QStringLiteral("Die Pin ist nicht korrekt"), &window);
            login->resize(window.size());
            gallery::save(&window, QStringLiteral("workshop-login"));
        }
        {
            auto *bloc = new ThirdPartyBloc(QStringLiteral("1001"));
            ThirdPartyJob page(bloc);
            page.resize(1000, 700);
            bloc->add(third_party::LoadThirdPartyJob{QStringLiteral("120001")});
            gallery::save(&page, QStringLiteral("workshop-job"));
        }
    });
}
