// Renders the general settings hub, its pages and the rules dialog offscreen, against the test backend
// with the demo shop: general_settings_gallery [folder].

#include <QScrollArea>

#include "branch_repository/api_branch_repository.h"
#include "components/custom_dialog.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/settings/general_settings/blocs/extra_field_bloc.h"
#include "features/settings/general_settings/blocs/footer_bloc.h"
#include "features/settings/general_settings/dialogs/edit_extra_field_dialog.h"
#include "features/settings/general_settings/dialogs/edit_groups_dialog.h"
#include "features/settings/general_settings/screens/general_settings_pages.h"
#include "features/settings/general_settings/screens/general_settings_screen.h"
#include "features/settings/general_settings/screens/order_list_time_dialog.h"
#include "features/time_terminal/dialogs/terminal_pin_dialog.h"
#include "general_settings_fixture.h"
#include "scheduled_work_repository/api_scheduled_work_repository.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace settings;
using namespace time_terminal;

namespace {

// Hands gallery::run one function that takes the pictures in a fixed order: the hub, eighteen
// pages, the rules dialog and four more dialogs. They share one environment and one shop read at
// the start. The environment is declared first inside that function, so it is destroyed last,
// after the repositories, holders and widgets built on it.
int generalSettingsGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        ApiTestEnvironment env;
        const DemoSignIn demo = seedDemoData(env.backend(), QStringLiteral("Werkstatt!2024"));
        completeDemoShops(env.backend());
        // Seeding returns the e-mail address used here, so the demo data has to be in the backend
        // before the sign-in, and the sign-in comes before the current shop is asked for.
        env.signIn(demo.email);
        auto shops = std::make_shared<ApiShopRepository>(env.api());
        const Shop shop = await(shops->getCurrentStore());

        GeneralSettingsScreen hub;
        hub.resize(900, 1000);
        gallery::save(&hub, QStringLiteral("general_settings_hub"));

        // The pages get the API repositories, which talk to the test backend; the dialog service
        // alone is scripted. `shops` and `ownShops` are the same object.
        GeneralSettingsPageServices services;
        services.shops = shops;
        services.ownShops = shops;
        services.devices = std::make_shared<ApiDeviceRepository>(env.api());
        services.errors = std::make_shared<ApiErrorRepository>(env.api());
        services.branches = std::make_shared<ApiBranchRepository>(env.api());
        services.scheduledWork = std::make_shared<ApiScheduledWorkRepository>(env.api());
        services.timeTerminal = std::make_shared<ApiTimeTerminalRepository>(env.api());
        services.dialogs = std::make_shared<ScriptedDialogService>();
        services.shop = shop;
        // Holds its own copy of the shop, so each call gives the record read at the start, even
        // after a page has saved something else.
        services.currentShop = [shop] {
            return std::optional<Shop>(shop);
        };
        const QList<QPair<GeneralSettingsTile, QString>> pages{
            {GeneralSettingsTile::shopData, QStringLiteral("shop_data")},
            {GeneralSettingsTile::style, QStringLiteral("styles")},
            {GeneralSettingsTile::numbers, QStringLiteral("numbers")},
            {GeneralSettingsTile::tax, QStringLiteral("tax_rates")},
            {GeneralSettingsTile::letterLogo, QStringLiteral("letter_logo")},
            {GeneralSettingsTile::additionalPdfs, QStringLiteral("additional_pdfs")},
            {GeneralSettingsTile::footer, QStringLiteral("footers")},
            {GeneralSettingsTile::invoiceSettings, QStringLiteral("invoice_settings")},
            {GeneralSettingsTile::kva, QStringLiteral("kva_settings")},
            {GeneralSettingsTile::maintenance, QStringLiteral("maintenance_settings")},
            {GeneralSettingsTile::orderList, QStringLiteral("order_list_settings")},
            {GeneralSettingsTile::kiosk, QStringLiteral("kiosk_settings")},
            {GeneralSettingsTile::checklist, QStringLiteral("checklist")},
            {GeneralSettingsTile::extraFields, QStringLiteral("extra_fields")},
            {GeneralSettingsTile::emailText, QStringLiteral("email_texts")},
            {GeneralSettingsTile::smtp, QStringLiteral("smtp_client")},
            {GeneralSettingsTile::calendar, QStringLiteral("calendar_settings")},
            {GeneralSettingsTile::timeTracking, QStringLiteral("time_tracking_settings")},
        };
        for (const auto &[tile, name] : pages) {
            // The pointer deletes the page at the end of the round, so one page is gone before the
            // next is built.
            std::unique_ptr<QWidget> page(buildGeneralSettingsPage(tile, services));
            page->resize(1000, 1500);
            page->show();
            // Loads from the backend and PDF rendering finish before the picture is taken; the pages
            // mark neither, so this waits long enough for both.
            QTest::qWait(1200);
            // Sizes the content by hand, as wide as the viewport and as high as its own size hint,
            // which is read only now that the data has had time to arrive. A page without a child
            // named settingsScroll is saved as it stands.
            if (auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("settingsScroll")))
                scroll->widget()->resize(scroll->viewport()->width(), scroll->widget()->sizeHint().height());
            gallery::save(page.get(), name);
        }

        FooterBloc footer(services.devices, services.errors, shops, shop);
        // The dialog takes its targets when it is built, so they are loaded first, for the same
        // notice index 1 it is opened with. The wait ends after 5000 ms at the latest and its
        // result is dropped: without data the dialog is drawn with empty targets.
        footer.add(FooterEvent::LoadNoticeData{1});
        (void)QTest::qWaitFor([&] { return footer.state().data.has_value(); }, 5000);
        QWidget window;
        window.resize(1000, 800);
        auto *body = new EditGroupsDialog(footer, 1, shop.notices.value(1),
                                          footer.state().data.value_or(NoticeTargets{}), services.currentShop, &window);
        // The window is the parent of a dialog that lives on the stack. Being declared later, the
        // dialog is destroyed first and leaves the window's children; in the opposite order the
        // window would delete a stack object. The dialogs on `editorWindow` below keep the same
        // order.
        CustomDialog dialog(body, &window);
        gallery::save(&dialog, QStringLiteral("rules_dialog"));

        ExtraFieldBloc fields(shops, shop);
        QWidget editorWindow;
        editorWindow.resize(1000, 900);
        // value(0) gives a default field when the shop has no extra fields, so the picture is
        // taken either way.
        CustomDialog editor(new EditExtraFieldDialog(fields, shop.extraFields.value(0)), &editorWindow);
        gallery::save(&editor, QStringLiteral("extra_field_editor"));
        CustomDialog newField(new EditExtraFieldDialog(fields, std::nullopt), &editorWindow);
        gallery::save(&newField, QStringLiteral("extra_field_editor_new"));
        CustomDialog times(new OrderListTimeDialog(450), &editorWindow);
        gallery::save(&times, QStringLiteral("order_list_time_dialog"));
        CustomDialog pin(new TerminalPinDialog(TerminalPinDialog::exitPinConfig()), &editorWindow);
        gallery::save(&pin, QStringLiteral("terminal_pin_dialog"));
    });
}

} // namespace

MORVANTIS_GALLERY(general_settings, generalSettingsGallery)
