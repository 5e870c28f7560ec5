// Draws the outside workshop's sign-in page (with an error message) and its job page with a loaded job
// offscreen into PNG files for looking at them.

#include <QTest>

#include "features/third_party/blocs/third_party_bloc.h"
#include "features/third_party/screens/third_party_job.h"
#include "features/third_party/screens/third_party_login.h"
#include "features/third_party/workshop_test_records.h"
#include "job_repository/external_job_repository.h"
#include "support/api_test_environment.h"
#include "support/widget_gallery.h"

using namespace third_party;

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
            ApiTestEnvironment env;
            seedWorkshopTestData(env.backend());
            auto *bloc = new ThirdPartyBloc(QStringLiteral("1001"), std::make_shared<ApiExternalJobRepository>(env.api()));
            ThirdPartyJob page(bloc);
            page.resize(1000, 900);
            page.show();
            bloc->add(third_party::LoadThirdPartyJob{QStringLiteral("W-1"), QStringLiteral("482913")});
            if (!QTest::qWaitFor([bloc] { return bloc->state().status == ThirdPartyStatus::loaded; }, 5000))
                qWarning("the workshop job did not load");
            gallery::save(&page, QStringLiteral("workshop-job"), 200);
        }
    });
}
