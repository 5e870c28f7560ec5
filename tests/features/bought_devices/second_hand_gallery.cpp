// Draws the bought-device list, its export dialog and the sale page, and the loaner list and editor,
// offscreen into PNG files, against the test backend with the demo shop.

#include "bought_device_repository/api_bought_device_repository.h"
#include "bought_device_repository/entities/bought_device_entity.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "features/bought_devices/blocs/add_bought_device_bloc.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"
#include "features/bought_devices/blocs/sell_bought_device_bloc.h"
#include "features/bought_devices/dialogs/export_bought_devices_dialog.h"
#include "features/bought_devices/screens/add_bought_device_screen.h"
#include "features/bought_devices/screens/bought_devices_screen.h"
#include "features/bought_devices/screens/sell_bought_device_screen.h"
#include "features/loaners/blocs/add_loaner_bloc.h"
#include "features/loaners/blocs/loaner_bloc.h"
#include "features/loaners/screens/add_loaner_screen.h"
#include "features/loaners/screens/loaners_screen.h"
#include "loaner_repository/api_loaner_repository.h"
#include "signature_repository/api_signature_repository.h"
#include "support/api_test_environment.h"
#include "support/demo_data.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace bought_devices;
using namespace loaners;

namespace {

int secondHandGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        ApiTestEnvironment env;
        const DemoSignIn demo = seedDemoData(env.backend(), QStringLiteral("demo-passwort"));
        env.signIn(demo.email);
        auto api = env.api();
        auto dialogs = std::make_shared<ScriptedDialogService>();
        auto pickers = std::make_shared<ScriptedDateTimePickers>();
        auto purchases = std::make_shared<ApiBoughtDeviceRepository>(api);
        {
            BoughtDeviceBloc bloc(purchases);
            BoughtDevicesScreen screen(bloc, {}, dialogs, pickers, true, false);
            screen.resize(1400, 600);
            bloc.add(LoadBoughtDevices{});
            gallery::save(&screen, QStringLiteral("bought-device-list"));
            bloc.add(LoadBoughtDevices{.showSold = true});
            gallery::save(&screen, QStringLiteral("bought-device-list-sold"));
        }
        {
            BoughtDeviceBloc bloc(purchases);
            auto *dialog = new ExportBoughtDevicesDialog(bloc, pickers);
            dialog->chooseFilter(BoughtDeviceExportFilter::sold);
            gallery::saveDialog(dialog, QStringLiteral("bought-device-export"));
        }
        {
            BoughtDevice device;
            for (const Json &record : env.backend().records(QStringLiteral("bought-devices")))
                if (record.value("bought_device_id", Json("")) == "demo-bd1")
                    device = BoughtDevice::fromEntity(BoughtDeviceEntity::fromJson(record));
            SellBoughtDeviceBloc bloc(device, purchases, std::make_shared<ApiCustomerRepository>(api),
                                      device.projectedSalePrice);
            SellBoughtDeviceScreen screen(bloc, [] { return QList<Tax>{}; });
            screen.resize(900, 700);
            gallery::save(&screen, QStringLiteral("bought-device-sale"));
        }
        auto purchaseBloc = [&](std::optional<BoughtDevice> stored) {
            return std::make_unique<AddBoughtDeviceBloc>(
                std::move(stored),
                AddBoughtDeviceBloc::Repositories{std::make_shared<ApiCustomerRepository>(api),
                                                  std::make_shared<ApiDeviceRepository>(api), purchases,
                                                  std::make_shared<ApiSignatureRepository>(api)},
                Shop{});
        };
        auto storedPurchase = [&](const char *id) {
            for (const Json &record : env.backend().records(QStringLiteral("bought-devices")))
                if (record.value("bought_device_id", Json("")) == id)
                    return BoughtDevice::fromEntity(BoughtDeviceEntity::fromJson(record));
            return BoughtDevice();
        };
        {
            auto bloc = purchaseBloc(std::nullopt);
            AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{.dialogs = dialogs});
            screen.resize(1000, 1900);
            gallery::save(&screen, QStringLiteral("purchase-new"));
        }
        {
            auto bloc = purchaseBloc(storedPurchase("demo-bd3"));
            AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{.dialogs = dialogs});
            screen.resize(1000, 1100);
            gallery::save(&screen, QStringLiteral("purchase-sold"));
        }
        {
            auto bloc = purchaseBloc(std::nullopt);
            AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{.dialogs = dialogs});
            screen.resize(1000, 800);
            screen.show();
            BoughtDevice pending = storedPurchase("demo-bd1");
            pending.boughtDeviceId.clear();
            bloc->add(AddBoughtDevice{pending});
            gallery::save(&screen, QStringLiteral("purchase-waiting"));
            bloc->close();
        }
        auto loaners = std::make_shared<ApiLoanerRepository>(api);
        {
            LoanerBloc bloc(loaners);
            LoanersScreen screen(bloc, {}, {}, true, true, false);
            screen.resize(1200, 500);
            bloc.add(LoadLoaner{});
            gallery::save(&screen, QStringLiteral("loaner-list"));
        }
        {
            const auto [count, all] = [&] {
                LoanerBloc bloc(loaners);
                bloc.add(LoadLoaner{});
                (void)QTest::qWaitFor([&] { return bloc.state().data.has_value(); }, 5000);
                return std::pair{bloc.state().totalDocumentCount.value_or(0),
                                 bloc.state().data.value_or(QList<Loaner>())};
            }();
            Q_UNUSED(count);
            AddLoanerBloc bloc(all.value(0), std::make_shared<ApiDeviceRepository>(api), loaners);
            AddLoanerScreen screen(bloc, dialogs, true, false);
            screen.resize(1000, 800);
            bloc.add(loaner_editor::LoadDevices{});
            gallery::save(&screen, QStringLiteral("loaner-editor"));
        }
    });
}

} // namespace

MORVANTIS_GALLERY(second_hand, secondHandGallery)
