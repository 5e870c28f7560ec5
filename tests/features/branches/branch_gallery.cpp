// Draws the branch list and editor and the maintenance list and editor offscreen into PNG files,
// against the test backend with the demo shop.

#include "branch_repository/api_branch_repository.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "features/branches/blocs/add_branch_bloc.h"
#include "features/branches/blocs/branch_bloc.h"
#include "features/branches/screens/add_branch_screen.h"
#include "features/branches/screens/branches_screen.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/maintenances/blocs/maintenance_bloc.h"
#include "features/maintenances/screens/add_maintenance_screen.h"
#include "features/maintenances/screens/maintenances_screen.h"
#include "job_repository/api_job_repository.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "support/api_test_environment.h"
#include "support/demo_data.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace branches;
using namespace maintenances;

namespace {

int branchGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        ApiTestEnvironment env;
        const DemoSignIn demo = seedDemoData(env.backend(), QStringLiteral("demo-passwort"));
        env.signIn(demo.email);
        auto api = env.api();
        auto dialogs = std::make_shared<ScriptedDialogService>();
        auto pickers = std::make_shared<ScriptedDateTimePickers>();
        auto branches = std::make_shared<ApiBranchRepository>(api);
        {
            BranchBloc bloc(branches);
            BranchesScreen screen(bloc, {}, 1, false);
            screen.resize(1200, 600);
            bloc.add(LoadBranch{});
            gallery::save(&screen, QStringLiteral("branch-list"));
        }
        {
            BranchData data;
            data.branchNumber = 2;
            data.name = QStringLiteral("Filiale Prenzlauer Berg");
            data.street = QStringLiteral("Schönhauser Allee 8");
            data.plz = QStringLiteral("10119");
            data.city = QStringLiteral("Berlin");
            data.email = QStringLiteral("prenzlberg@handyklinik-mitte.de");
            data.telephoneNumber = QStringLiteral("030 2847 1191");
            data.latitude = -0.5;
            AddBranchBloc bloc(Branch(data), branches);
            AddBranchScreen screen(bloc, dialogs);
            screen.resize(900, 1300);
            screen.save();
            gallery::save(&screen, QStringLiteral("branch-editor-refused"));
        }
        auto maintenances = std::make_shared<ApiMaintenanceRepository>(api);
        {
            MaintenanceBloc bloc(maintenances);
            MaintenancesScreen screen(bloc, {}, true, false);
            screen.resize(1200, 600);
            bloc.add(LoadMaintenance{});
            gallery::save(&screen, QStringLiteral("maintenance-list"));
        }
        {
            AddMaintenanceBloc bloc(std::nullopt, QStringLiteral("demo-m1"),
                                    {std::make_shared<ApiCustomerRepository>(api),
                                     std::make_shared<ApiDeviceRepository>(api),
                                     std::make_shared<ApiJobRepository>(api), maintenances});
            AddMaintenanceScreen screen(bloc, dialogs, pickers, nullptr);
            screen.resize(900, 900);
            bloc.add(LoadMaintenanceInfo{});
            (void)QTest::qWaitFor([&] { return bloc.state().status == AddMaintenanceStatus::loaded; }, 5000);
            bloc.add(ToggleMaintenanceJobHistory{});
            gallery::save(&screen, QStringLiteral("maintenance-editor"));
        }
    });
}

} // namespace

MORVANTIS_GALLERY(branch, branchGallery)
