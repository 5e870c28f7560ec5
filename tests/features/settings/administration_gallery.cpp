// Renders the settings hub, the workstation settings, the partner page (also with a sign-in page the
// browser could not open), the first synchronisation with demo contacts and the support page
// offscreen, light and dark: administration_gallery <folder>.

#include <QApplication>
#include <QDir>
#include <QTest>

#include "components/theme.h"
#include "core/local_cache.h"
#include "customer_repository/api_customer_repository.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/settings/blocs/support_bloc.h"
#include "features/settings/screens/lexoffice_initial_sync_screen.h"
#include "features/settings/screens/local_settings_screen.h"
#include "features/settings/screens/partner_screen.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/screens/support_screen.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "invoice_repository/api_invoice_repository.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"
#include "partner_repository/api_partner_repository.h"
#include "support/api_test_environment.h"
#include "support/demo_data.h"
#include "support/no_home_lookups.h"
#include "support/scripted_dialog_service.h"
#include "support/settled_picture.h"
#include "support/test_main.h"

using namespace authentication;
using namespace home;
using namespace settings;

namespace {

void save(QWidget &page, const QString &folder, const QString &name, bool dark)
{
    settledPicture(&page).save(folder + u'/' + name +
                               (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
}

} // namespace

namespace {

int administrationGallery(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    Theme::instance().applyTo(&app);
    QTemporaryDir preferences;
    setPreferenceStorePath(preferences.filePath(QStringLiteral("preferences.ini")));
    ApiTestEnvironment env;
    const DemoSignIn demo = seedDemoData(env.backend(), QStringLiteral("Werkstatt!2024"));
    env.signIn(demo.email);
    env.backend().seed(QStringLiteral("partner-connections"), {{"use_case", "lexware-office"},
                                                               {"user_id", "u"},
                                                               {"access_expires", "2027-01-01T00:00:00.000Z"},
                                                               {"refresh_expires", "2027-01-01T00:00:00.000Z"},
                                                               {"connection_id", "c"}});
    auto dialogs = std::make_shared<ScriptedDialogService>();
    HomeBloc home(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());

    for (const bool dark : {false, true}) {
        Theme::instance().setDarkMode(dark);
        {
            SettingsScreen hub([] {
                return SettingsHubView{.facts = {.admin = true, .useStoragePlaces = true},
                                       .userName = QStringLiteral("Anna Berg")};
            });
            hub.resize(1280, 1000);
            hub.show();
            save(hub, folder, QStringLiteral("settings_hub"), dark);
            SettingsScreen mobile([] {
                return SettingsHubView{.facts = {.admin = false, .mobileMode = true},
                                       .userName = QStringLiteral("Lena Brandt")};
            });
            mobile.resize(500, 900);
            mobile.show();
            save(mobile, folder, QStringLiteral("settings_hub_mobile"), dark);
        }
        {
            LocalSettingsBloc bloc;
            LocalSettingsScreen page(bloc, home, true, {});
            bloc.add(LoadLocalSettings{});
            page.resize(1000, 700);
            page.show();
            save(page, folder, QStringLiteral("local_settings"), dark);
            bloc.close();
        }
        {
            PartnerBloc partner(std::make_shared<ApiPartnerRepository>(env.api(), [](const QUrl &) { return true; }));
            partner.add(LoadPartnerConnections{});
            PartnerScreen page(partner, dialogs, {});
            page.resize(1000, 700);
            page.show();
            save(page, folder, QStringLiteral("partner_connections"), dark);
            partner.close();
        }
        {
            // Not connected yet, and the browser cannot open the sign-in page: the address to copy.
            const std::optional<Json> connection =
                env.backend().deleteRecord(QStringLiteral("partner-connections"), QStringLiteral("lexware-office"));
            PartnerBloc partner(std::make_shared<ApiPartnerRepository>(env.api(), [](const QUrl &) { return false; }));
            partner.add(LoadPartnerConnections{});
            PartnerScreen page(partner, dialogs, {});
            page.resize(1000, 700);
            page.show();
            if (!QTest::qWaitFor([&partner] { return partner.state().status == PartnerStatus::success; }))
                qWarning("the partner connections did not load");
            partner.add(AddRemovePartner{lexwareOfficeConfiguration()});
            if (!QTest::qWaitFor([&partner] { return partner.state().unopenedSignInAddress.has_value(); }))
                qWarning("the sign-in did not start");
            save(page, folder, QStringLiteral("partner_sign_in_not_opened"), dark);
            partner.close();
            if (connection)
                env.backend().seed(QStringLiteral("partner-connections"), *connection);
        }
        {
            const auto api = env.api();
            LexofficeInitialSyncBloc bloc(std::make_shared<ApiCustomerRepository>(api),
                                          std::make_shared<ApiFileHandlingRepository>(api),
                                          std::make_shared<ApiInvoiceRepository>(api));
            LexofficeInitialSyncScreen page(bloc, dialogs, [] { return 1001; });
            page.resize(1200, 900);
            page.show();
            bloc.add(lexoffice_sync::LoadCustomers{});
            bloc.add(lexoffice_sync::ToggleConflictCustomers{});
            save(page, folder, QStringLiteral("lexoffice_sync"), dark);
            bloc.close();
        }
        {
            SupportBloc bloc(env.api(), demo.email);
            SupportScreen page(bloc, home);
            page.resize(1000, 1300);
            page.show();
            save(page, folder, QStringLiteral("support"), dark);
            bloc.close();
        }
    }
    setPreferenceStorePath(QString());
    return 0;
}

} // namespace

MORVANTIS_GALLERY(administration, administrationGallery)
