#include "features/home/screens/home_pages.h"

#include <QPointer>
#include <QWidget>

#include "components/page_stack.h"
#include "features/cash_register_clients/screens/cash_register_clients_screen.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "components/dialog_service.h"
#include "features/calendar/screens/calendar_page.h"
#include "features/scheduled_work/screens/scheduled_work_view.h"
#include "components/date_time_pickers.h"
#include "branch_repository/api_branch_repository.h"
#include "features/branches/blocs/branch_bloc.h"
#include "features/branches/screens/branch_route.h"
#include "features/branches/screens/branchs_screen.h"
#include "features/home/blocs/home_bloc.h"
#include "features/maintenances/blocs/maintenance_bloc.h"
#include "features/master_data/screens/master_data_pages.h"
#include "features/maintenances/screens/maintenance_route.h"
#include "features/maintenances/screens/maintenances_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "features/dashboard/screens/dashboard.h"
#include "features/dashboard/screens/dashboard_page.h"
#include "features/customers/screens/customer_kiosk.h"
#include "features/customers/screens/customer_services.h"
#include "features/home/blocs/home_event.h"
#include "features/home/screens/home_services.h"
#include "features/invoices/screens/invoice_services.h"
#include "navigation/entry_points.h"
#include "features/jobs/screens/jobs_screen.h"
#include "components/placeholder_page.h"
#include "features/onboarding/screens/onboarding.h"
#include "features/parts/screens/parts_route.h"
#include "features/onboarding/screens/onboarding_page.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/settings/general_settings/screens/general_settings_pages.h"
#include "features/settings/general_settings/screens/general_settings_screen.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "features/settings/screens/backup_screen.h"
#include "shop_repository/api_shop_repository.h"
#include "features/settings/screens/settings_pages.h"
#include "features/settings/screens/support_screen.h"
#include "shop_repository/models/shop.h"
#include "snake/screens/snake.h"

using namespace Qt::StringLiterals;

namespace {

CustomerServices customerServicesOf(const HomeServices &services)
{
    return {.api = services.api,
            .store = services.store,
            .myUser = services.myUser,
            .partner = services.partner,
            .home = services.home,
            .dialogs = services.dialogs};
}

InvoiceServices invoiceServicesOf(const HomeServices &services)
{
    return {.api = services.api,
            .store = services.store,
            .myUser = services.myUser,
            .partner = services.partner,
            .home = services.home,
            .dialogs = services.dialogs,
            .pickers = services.dialogs ? std::make_shared<WidgetDateTimePickers>(*services.dialogs) : nullptr,
            .files = services.files};
}

MasterDataServices masterDataServicesOf(const HomeServices &services)
{
    return {.api = services.api,
            .store = services.store,
            .myUser = services.myUser,
            .home = services.home,
            .dialogs = services.dialogs};
}

TillScreenServices tillScreenServicesOf(const HomeServices &services)
{
    HomeBloc *home = services.home;
    return {.dialogs = services.dialogs, .backToSettings = [home] {
                if (home)
                    home->add(HomeChangeMenu{.status = HomeStatus::settings});
            }};
}

QWidget *homePlaceholder(HomeStatus page)
{
    if (page == HomeStatus::placeholder)
        return new QWidget();
    return new PlaceholderPage(homePageTitle(page), PlaceholderPage::Kind::homePage);
}

QWidget *pushedPlaceholder(const QString &title)
{
    return new PlaceholderPage(title, PlaceholderPage::Kind::pushedPage);
}

MaintenanceRouteRequest homeMaintenanceRequest(const HomeServices &services)
{
    MaintenanceRouteRequest request;
    request.api = services.api;
    request.dialogs = services.dialogs;
    request.store = services.store;
    return request;
}

QWidget *homeMaintenancesPage(const HomeServices &services)
{
    auto *bloc = new MaintenanceBloc(std::make_shared<ApiMaintenanceRepository>(services.api));
    const auto &user = services.myUser->state().user;
    MaintenanceRouteRequest request = homeMaintenanceRequest(services);
    auto *page = new MaintenancesScreen(
        *bloc,
        [request](QWidget *from, std::optional<Maintenance> maintenance) -> QCoro::Task<void> {
            MaintenanceRouteRequest editor = request;
            editor.maintenance = std::move(maintenance);
            co_await routeToMaintenance(from, editor);
        },
        user && user->admin, services.store->state().mobileMode);
    bloc->setParent(page);
    QObject::connect(page, &MaintenancesScreen::settingsRequested, page,
                     [home = services.home] { home->add(HomeChangeMenu{.status = HomeStatus::settings}); });
    bloc->add(LoadMaintenance{});
    bloc->add(MaintenanceSubscribe{});
    return page;
}

QWidget *homeBranchesPage(const HomeServices &services)
{
    auto repository = std::make_shared<ApiBranchRepository>(services.api);
    auto *bloc = new BranchBloc(repository);
    const auto &user = services.myUser->state().user;
    auto *page = new BranchsScreen(
        *bloc,
        [repository, dialogs = services.dialogs](QWidget *from, std::optional<Branch> branch) -> QCoro::Task<void> {
            co_await routeToBranch(from, std::move(branch), repository, dialogs);
        },
        user ? user->branchNumber : std::nullopt, services.store->state().mobileMode);
    bloc->setParent(page);
    QObject::connect(page, &BranchsScreen::settingsRequested, page,
                     [home = services.home] { home->add(HomeChangeMenu{.status = HomeStatus::settings}); });
    bloc->add(LoadBranch{});
    bloc->add(BranchSubscribe{});
    return page;
}

PartsServices homePartsServices(const HomeServices &services)
{
    PartsServices parts;
    parts.api = services.api;
    parts.dialogs = services.dialogs;
    parts.files = services.files;
    parts.pickers = std::make_shared<WidgetDateTimePickers>(*services.dialogs);
    parts.store = services.store;
    parts.home = services.home;
    const auto &user = services.myUser->state().user;
    parts.admin = user && user->admin;
    parts.narrow = services.store->state().mobileMode;
    return parts;
}

PosScreenServices homePosServices(const HomeServices &services)
{
    StoreBloc *store = services.store;
    MyUserBloc *myUser = services.myUser;
    const QPointer<StoreBloc> storeGuard(store);
    const QPointer<MyUserBloc> userGuard(myUser);
    return programPosServices(
        services.api,
        [storeGuard] { return storeGuard && storeGuard->state().store ? *storeGuard->state().store : Shop(); },
        [userGuard] {
            if (!userGuard || !userGuard->state().user)
                return PosUser{};
            return PosUser{userGuard->state().user->firstName, userGuard->state().user->lastName};
        },
        std::make_shared<WidgetDateTimePickers>(*services.dialogs));
}

CalendarServices homeCalendarServices(const HomeServices &services)
{
    CalendarServices calendar;
    calendar.dialogs = services.dialogs;
    calendar.pickers = std::make_shared<WidgetDateTimePickers>(*services.dialogs);
    return calendar;
}

GeneralSettingsPageServices generalSettingsServices(const HomeServices &services)
{
    StoreBloc *store = services.store;
    GeneralSettingsPageServices pages;
    pages.shops = store->shopRepository();
    pages.ownShops = std::make_shared<ApiShopRepository>(services.api);
    pages.devices = std::make_shared<ApiDeviceRepository>(services.api);
    pages.errors = std::make_shared<ApiErrorRepository>(services.api);
    pages.dialogs = services.dialogs;
    pages.shop = store->state().store;
    pages.currentShop = [store = QPointer<StoreBloc>(store)]() -> std::optional<Shop> {
        return store ? store->state().store : std::nullopt;
    };
    pages.updatedStore = [store = QPointer<StoreBloc>(store)](const Shop &shop) {
        if (store)
            store->add(UpdatedStore{shop});
    };
    pages.mobileMode = store->state().mobileMode;
    return pages;
}

// The hub of the shop-wide settings. Every tile pushes its page with new holders, read from StoreBloc
// at the moment of the tap; tiles whose pages are not built yet push a placeholder with their title.
QWidget *homeGeneralSettingsPage(const HomeServices &services)
{
    auto *hub = new GeneralSettingsScreen();
    QObject::connect(hub, &GeneralSettingsScreen::backRequested, hub,
                     [home = services.home] { home->add(HomeChangeMenu{.status = HomeStatus::settings}); });
    QObject::connect(hub, &GeneralSettingsScreen::tileChosen, hub, [services, hub](GeneralSettingsTile tile) {
        PageStack *stack = PageStack::of(hub);
        if (!stack || !services.store->state().store)
            return;
        QWidget *page = buildGeneralSettingsPage(tile, generalSettingsServices(services));
        if (!page) {
            stack->push(pushedPlaceholder(generalSettingsTileTitle(tile)));
            return;
        }
        if (auto *frame = qobject_cast<SettingsPageFrame *>(page)) {
            QObject::connect(frame, &SettingsPageFrame::leaveRequested, frame, [frame] {
                if (auto *owner = PageStack::of(frame))
                    owner->pop(frame);
            });
        }
        stack->push(page);
    });
    return hub;
}

QWidget *homeScheduledWorkPage(const HomeServices &services)
{
    ScheduledWorkServices work;
    work.dialogs = services.dialogs;
    work.pickers = std::make_shared<WidgetDateTimePickers>(*services.dialogs);
    work.user = services.myUser->state().user;
    StoreBloc *store = services.store;
    work.mobile = [store] { return store && store->state().mobileMode; };
    return buildScheduledWorkPage(services.api, std::move(work), services.home);
}

} // namespace

// Every settings page and station that is built, in the settings hub's order (its function tiles
// first, then its settings tiles). Until the hub replaces it, the settings page shows one plain
// button per entry.
//
// To add a page, add one line in the hub's order with the tile's German title and what the tile does:
//   - a page of the home screen:       {u"Filialen"_s, HomeStatus::branches},
//   - a page pushed above the home screen, which keeps the home screen on `settings`:
//                                      {u"TV-Modus"_s, HomeStatus::settings, nullptr, &buildTelevisionPage},
//     with the builder (`QWidget *(const HomeServices &)`) declared in this file's header;
//   - offered to some users only, as the hub's tile is: the rule as the third value
//                                      {u"Mitarbeiter"_s, HomeStatus::workers, &shownToAdmins},
// The button's object name comes from its title ("filialenButton").
const QList<SettingsPageEntry> &builtSettingsPages()
{
    static const QList<SettingsPageEntry> entries{
        {u"Kiosk Mode (nur Kunde)"_s, HomeStatus::settings, nullptr, &buildSelfAddCustomerPage},
        {u"Allgemeine Einstellungen"_s, HomeStatus::general},
        {u"Filialen"_s, HomeStatus::branches},
        {u"Gerätedatenbank"_s, HomeStatus::devices},
        {u"Fehlerdatenbank"_s, HomeStatus::errors},
        {u"Statusverwaltung"_s, HomeStatus::status},
        {u"Zustandsdatenbank"_s, HomeStatus::conditions},
        {u"Auftragsabwicklung"_s, HomeStatus::processes},
        {u"Lagerfachverwaltung"_s, HomeStatus::storagePlaces, &shownWithStoragePlaces},
        {u"Backups"_s, HomeStatus::backups, &shownToAdmins},
        {u"Kassen"_s, HomeStatus::cashRegisterClients},
        {u"Support"_s, HomeStatus::support},
    };
    return entries;
}

QString homePageTitle(HomeStatus page)
{
    switch (page) {
    case HomeStatus::dashboard:
        return QStringLiteral("Dashboard");
    case HomeStatus::calendar:
        return QStringLiteral("Kalender");
    case HomeStatus::scheduledWork:
        return QStringLiteral("Mitarbeiterplanung");
    case HomeStatus::customers:
        return QStringLiteral("Kunden");
    case HomeStatus::jobs:
        return QStringLiteral("Aufträge");
    case HomeStatus::boughtDevices:
        return QStringLiteral("Geräteankauf");
    case HomeStatus::invoices:
        return QStringLiteral("Rechnungen");
    case HomeStatus::pos:
        return QStringLiteral("Kasse");
    case HomeStatus::inventory:
        return QStringLiteral("Warenwirtschaft");
    case HomeStatus::maintenance:
        return QStringLiteral("Wartungen");
    case HomeStatus::settings:
        return QStringLiteral("Einstellungen");
    case HomeStatus::general:
        return QStringLiteral("Allgemeine Einstellungen");
    case HomeStatus::branches:
        return QStringLiteral("Filialen");
    case HomeStatus::workers:
        return QStringLiteral("Mitarbeiter");
    case HomeStatus::localSettings:
        return QStringLiteral("Lokale Einstellungen");
    case HomeStatus::backups:
        return QStringLiteral("Backups");
    case HomeStatus::devices:
        return QStringLiteral("Gerätedatenbank");
    case HomeStatus::status:
        return QStringLiteral("Statusverwaltung");
    case HomeStatus::storagePlaces:
        return QStringLiteral("Lagerfachverwaltung");
    case HomeStatus::processes:
        return QStringLiteral("Auftragsabwicklung");
    case HomeStatus::conditions:
        return QStringLiteral("Zustandsdatenbank");
    case HomeStatus::errors:
        return QStringLiteral("Fehlerdatenbank");
    case HomeStatus::loaners:
        return QStringLiteral("Leihgeräte");
    case HomeStatus::offers:
        return QStringLiteral("Angebote");
    case HomeStatus::cashRegisterClients:
        return QStringLiteral("Kassen");
    case HomeStatus::tokens:
        return QStringLiteral("Tokens");
    case HomeStatus::placeholder:
        return {};
    case HomeStatus::support:
        return QStringLiteral("Support");
    }
    return {};
}

QWidget *buildHomePage(HomeStatus page, const HomeServices &services)
{
    switch (page) {
    case HomeStatus::dashboard:
        return buildDashboardPage(*services.myUser, *services.store, *services.home);
    case HomeStatus::backups:
        return buildBackupPage(services.api, *services.home, *services.dialogs);
    case HomeStatus::support: {
        const auto &user = services.myUser->state().user;
        return buildSupportPage(services.api, user ? user->email : QString(), *services.home);
    }
    case HomeStatus::settings:
        return buildSettingsPlaceholderPage(services, builtSettingsPages());
    case HomeStatus::jobs:
        return buildJobsPage(services);
    case HomeStatus::customers:
        return buildCustomersPage(customerServicesOf(services));
    case HomeStatus::cashRegisterClients:
        return buildCashRegisterClientsPage(services.api, tillScreenServicesOf(services));
    case HomeStatus::calendar: {
        const auto &user = services.myUser->state().user;
        return buildCalendarPage(services.api, homeCalendarServices(services), services.store, services.home,
                                 user ? user->branchNumber : std::nullopt);
    }
    case HomeStatus::maintenance:
        return homeMaintenancesPage(services);
    case HomeStatus::branches:
        return homeBranchesPage(services);
    case HomeStatus::devices:
        return buildDevicesPage(masterDataServicesOf(services));
    case HomeStatus::errors:
        return buildErrorsPage(masterDataServicesOf(services));
    case HomeStatus::status:
        return buildStatusPage(masterDataServicesOf(services));
    case HomeStatus::conditions:
        return buildConditionsPage(masterDataServicesOf(services));
    case HomeStatus::processes:
        return buildProcessesPage(masterDataServicesOf(services));
    case HomeStatus::storagePlaces:
        return buildStoragePlacesPage(masterDataServicesOf(services));
    case HomeStatus::pos:
        return buildPosPage(homePosServices(services));
    case HomeStatus::general:
        return homeGeneralSettingsPage(services);
    case HomeStatus::inventory:
        return buildPartsPage(homePartsServices(services));
    case HomeStatus::invoices:
        return buildInvoicesPage(invoiceServicesOf(services));
    case HomeStatus::scheduledWork:
        return homeScheduledWorkPage(services);
    case HomeStatus::boughtDevices:
    case HomeStatus::workers:
    case HomeStatus::localSettings:
    case HomeStatus::loaners:
    case HomeStatus::offers:
    case HomeStatus::tokens:
    case HomeStatus::placeholder:
        return homePlaceholder(page);
    }
    return homePlaceholder(page);
}

void installHomeEntryPoints(const HomeServices &services)
{
    installCustomerEntryPoints(customerServicesOf(services));
    installPartsEntryPoints(homePartsServices(services));
    installInvoiceEntryPoints(invoiceServicesOf(services));
    installMasterDataEntryPoints(masterDataServicesOf(services));
    entryPoints().showPosDialog = [services](QWidget *from, QList<ReceiptPosition> positions)
        -> QCoro::Task<std::optional<PosDialogResult>> {
        // Named arguments: GCC 12 may destroy temporaries of an awaited call twice.
        PosScreenServices till = homePosServices(services);
        co_return co_await showPosDialog(from, std::move(positions), std::move(till));
    };
    entryPoints().routeToMaintenance = [services](QWidget *from, MaintenanceEditorRequest request) -> QCoro::Task<void> {
        MaintenanceRouteRequest editor = homeMaintenanceRequest(services);
        editor.maintenance = std::move(request.maintenance);
        editor.customer = std::move(request.customer);
        editor.device = std::move(request.device);
        editor.imei = std::move(request.imei);
        co_await routeToMaintenance(from, std::move(editor));
    };
    entryPoints().showCalendarDialog = [services](QWidget *from, CalendarDialogRequest request) -> QCoro::Task<void> {
        std::optional<int> branch = request.branchNumber;
        if (!branch && services.myUser->state().user)
            branch = services.myUser->state().user->branchNumber;
        if (!branch) {
            co_await navigation::showPlaceholderDialog(from, QString::fromUtf8(calendarWithoutBranchText));
            co_return;
        }
        // Named arguments: GCC 12 may destroy temporaries of an awaited call twice.
        CalendarServices calendar = homeCalendarServices(services);
        std::shared_ptr<ExpressApiRepository> api = services.api;
        co_await showJobCalendarDialog(from, std::move(api), std::move(calendar), *branch, std::move(request.job),
                                       std::move(request.customer));
    };
}

QWidget *buildSelfAddCustomerPage(const HomeServices &services)
{
    return buildSelfAddCustomerPage(customerServicesOf(services));
}

QWidget *buildInvoicePage(const HomeServices &services, const QString &invoiceId)
{
    InvoiceRouteRequest request;
    request.invoiceId = invoiceId;
    return buildInvoiceEditor(invoiceServicesOf(services), std::move(request));
}

QWidget *buildMaintenancePage(const HomeServices &services, const QString &maintenanceId)
{
    MaintenanceRouteRequest request = homeMaintenanceRequest(services);
    request.maintenanceId = maintenanceId;
    return buildMaintenanceEditor(request);
}

QWidget *buildProfileEditorPage(const HomeServices &, const ProfileEditorRequest &)
{
    return pushedPlaceholder(QStringLiteral("Profil bearbeiten"));
}

QWidget *buildPartnerConnectionsPage(const HomeServices &)
{
    return pushedPlaceholder(QStringLiteral("Partneranbindungen"));
}

QWidget *buildOnboardingPage(const HomeServices &services, const Shop &shop)
{
    auto *page = buildOnboardingWizard(services.api, shop, *services.store, *services.dialogs);
    QObject::connect(page, &Onboarding::finished, page, [page] {
        if (auto *stack = PageStack::of(page))
            stack->pop(page);
    });
    return page;
}

QWidget *buildGamePage(const HomeServices &)
{
    auto *page = new Snake();
    QObject::connect(page, &Snake::leaveRequested, page, [page] {
        if (auto *stack = PageStack::of(page))
            stack->pop(page);
    });
    return page;
}
