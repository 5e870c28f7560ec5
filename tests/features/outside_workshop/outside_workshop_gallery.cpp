// Draws the outside workshop's sign-in page (with an error message) and its job page with a loaded job
// offscreen into PNG files for looking at them.

#include <QTest>

#include "features/outside_workshop/blocs/outside_workshop_bloc.h"
#include "features/outside_workshop/screens/outside_workshop_job.h"
#include "features/outside_workshop/screens/outside_workshop_login.h"
#include "features/outside_workshop/workshop_test_records.h"
#include "job_repository/external_job_repository.h"
#include "support/api_test_environment.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace outside_workshop;

namespace {

int outsideWorkshopGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        {
            QWidget window;
            window.resize(1000, 700);
            auto *login =
                new OutsideWorkshopLogin(QStringLiteral("1001"), QStringLiteral("Die Pin ist nicht korrekt"), &window);
            login->resize(window.size());
            gallery::save(&window, QStringLiteral("workshop-login"));
        }
        {
            ApiTestEnvironment env;
            seedWorkshopTestData(env.backend());
            auto *bloc =
                new OutsideWorkshopBloc(QStringLiteral("1001"), std::make_shared<ApiExternalJobRepository>(env.api()));
            OutsideWorkshopJob page(bloc);
            page.resize(1000, 900);
            page.show();
            bloc->add(outside_workshop::LoadOutsideWorkshopJob{QStringLiteral("W-1"), QStringLiteral("482913")});
            if (!QTest::qWaitFor([bloc] { return bloc->state().status == OutsideWorkshopStatus::loaded; }, 5000))
                qWarning("the workshop job did not load");
            gallery::save(&page, QStringLiteral("workshop-job"), 200);
        }
    });
}

} // namespace

MORVANTIS_GALLERY(outside_workshop, outsideWorkshopGallery)
