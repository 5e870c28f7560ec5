#include "shell/home_pages.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "branch_repository/api_branch_repository.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/page_stack.h"
#include "components/placeholder_page.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/utils/enum_texts.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/bought_devices/screens/bought_devices_route.h"
#include "features/branches/blocs/branch_bloc.h"
#include "features/branches/screens/branch_route.h"
#include "features/branches/screens/branches_screen.h"
#include "features/calendar/screens/calendar_page.h"
#include "features/cash_register_clients/screens/cash_register_clients_screen.h"
#include "features/customers/screens/customer_kiosk.h"
#include "features/customers/screens/customer_services.h"
#include "features/dashboard/screens/dashboard.h"
#include "features/dashboard/screens/dashboard_page.h"
#include "features/invoices/screens/invoice_services.h"
#include "features/jobs/screens/jobs_screen.h"
#include "features/kiosk/screens/kiosk_mode_select_target.h"
#include "features/loaners/screens/loaners_route.h"
#include "features/loaners/screens/loaners_screen.h"
#include "features/maintenances/blocs/maintenance_bloc.h"
#include "features/maintenances/screens/maintenance_route.h"
#include "features/maintenances/screens/maintenances_screen.h"
#include "features/master_data/screens/master_data_pages.h"
#include "features/offers/screens/offers_route.h"
#include "features/offers/screens/offers_screen.h"
#include "features/onboarding/screens/onboarding.h"
#include "features/onboarding/screens/onboarding_page.h"
#include "features/parts/screens/parts_route.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "features/scheduled_work/screens/scheduled_work_view.h"
#include "features/settings/ai_assistants/screens/ai_assistants_page.h"
#include "features/settings/ai_assistants/screens/ai_assistants_screen.h"
#include "features/settings/general_settings/blocs/publishing_shop_repository.h"
#include "features/settings/general_settings/screens/general_settings_pages.h"
#include "features/settings/general_settings/screens/general_settings_screen.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "features/settings/screens/backup_screen.h"
#include "features/settings/screens/lexoffice_initial_sync_screen.h"
#include "features/settings/screens/local_settings_screen.h"
#include "features/settings/screens/partner_screen.h"
#include "features/settings/screens/settings_pages.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/screens/support_screen.h"
#include "features/settings/screens/tokens.h"
#include "features/signature_station/dialogs/signature_pad_ui.h"
#include "features/signature_station/screens/signature_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "features/television/screens/television_screen.h"
#include "features/time_terminal/screens/time_terminal_screen.h"
#include "features/workers/screens/add_worker_screen.h"
#include "features/workers/screens/workers_screen.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_event.h"
#include "navigation/home/home_services.h"
#include "navigation/session_services.h"
#include "scheduled_work_repository/api_scheduled_work_repository.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"
#include "shell/home_navigation.h"
#include "shop_repository/api_shop_repository.h"
#include "shop_repository/models/shop.h"
#include "snake/screens/snake.h"
#include "user_repository/api_user_repository.h"

using namespace authentication;
using namespace bought_devices;
using namespace branches;
using namespace calendar;
using namespace cash_register_clients;
using namespace customers;
using namespace dashboard;
using namespace invoices;
using namespace jobs;
using namespace kiosk;
using namespace loaners;
using namespace maintenances;
using namespace master_data;
using namespace offers;
using namespace onboarding;
using namespace parts;
using namespace pos;
using namespace scheduled_work;
using namespace settings;
using namespace signature_station;
using namespace store;
using namespace television;
using namespace workers;

namespace home {

using namespace Qt::StringLiterals;

namespace {

// Whether the signed-in user administers the shop.
bool signedInAdmin(const HomeServices &services)
{
    const auto &user = services.myUser->state().user;
    return user && user->admin;
}

// Date and time pickers over the session's dialogs.
std::shared_ptr<WidgetDateTimePickers> sessionPickers(const HomeServices &services)
{
    return std::make_shared<WidgetDateTimePickers>(*services.dialogs);
}

InvoiceServices invoiceServicesOf(const HomeServices &services)
{
    return {services, services.dialogs ? std::make_shared<WidgetDateTimePickers>(*services.dialogs) : nullptr,
            services.files};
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

// The page's back arrow returns to the settings menu.
template <typename Page> void backToSettingsMenu(Page *page, const HomeServices &services)
{
    QObject::connect(page, &Page::settingsRequested, page,
                     [home = services.home] { home->add(HomeChangeMenu{.status = HomeStatus::settings}); });
}

MaintenanceRouteRequest homeMaintenanceRequest(const HomeServices &services)
{
    MaintenanceRouteRequest request;
    request.api = services.api;
    request.dialogs = services.dialogs;
    request.store = services.store;
    request.printer = services.printer;
    return request;
}

QWidget *homeMaintenancesPage(const HomeServices &services)
{
    auto *bloc = new MaintenanceBloc(std::make_shared<ApiMaintenanceRepository>(services.api));
    MaintenanceRouteRequest request = homeMaintenanceRequest(services);
    auto *page = new MaintenancesScreen(
        *bloc,
        [request](QWidget *from, std::optional<Maintenance> maintenance) -> QCoro::Task<void> {
            MaintenanceRouteRequest editor = request;
            editor.maintenance = std::move(maintenance);
            co_await routeToMaintenance(from, editor);
        },
        signedInAdmin(services), services.store->state().mobileMode);
    bloc->setParent(page);
    backToSettingsMenu(page, services);
    bloc->add(LoadMaintenance{});
    bloc->add(MaintenanceSubscribe{});
    return page;
}

QWidget *homeLoanersPage(const HomeServices &services)
{
    LoanersServices loaners{.api = services.api,
                            .dialogs = services.dialogs,
                            .store = services.store,
                            .admin = signedInAdmin(services),
                            .narrow = services.store->state().mobileMode};
    QWidget *page = buildLoanersPage(loaners);
    if (auto *list = qobject_cast<LoanersScreen *>(page))
        backToSettingsMenu(list, services);
    return page;
}

QWidget *homeOffersPage(const HomeServices &services)
{
    OffersScreen *page = buildOffersPage(services.api, services.dialogs);
    backToSettingsMenu(page, services);
    return page;
}

QWidget *homeBoughtDevicesPage(const HomeServices &services)
{
    BoughtDevicesServices bought{.api = services.api,
                                 .dialogs = services.dialogs,
                                 .pickers = sessionPickers(services),
                                 .files = services.files,
                                 .printer = services.printer,
                                 .store = services.store,
                                 .signHere =
                                     [store = services.store](QWidget *context, JobToSign request) {
                                         return showSignatureUiDialog(context, std::move(request), store);
                                     },
                                 .admin = signedInAdmin(services),
                                 .narrow = services.store->state().mobileMode};
    return buildBoughtDevicesPage(bought);
}

QWidget *homeBranchesPage(const HomeServices &services)
{
    auto repository = std::make_shared<ApiBranchRepository>(services.api);
    auto *bloc = new BranchBloc(repository);
    const auto &user = services.myUser->state().user;
    auto *page = new BranchesScreen(
        *bloc,
        [repository, dialogs = services.dialogs](QWidget *from, std::optional<Branch> branch) -> QCoro::Task<void> {
            co_await routeToBranch(from, std::move(branch), repository, dialogs);
        },
        user ? user->branchNumber : std::nullopt, services.store->state().mobileMode);
    bloc->setParent(page);
    backToSettingsMenu(page, services);
    bloc->add(LoadBranch{});
    bloc->add(BranchSubscribe{});
    return page;
}

WorkersServices homeWorkersServices(const HomeServices &services)
{
    return WorkersServices{.api = services.api,
                           .dialogs = services.dialogs,
                           .signedIn = services.myUser->state().user,
                           .narrow = services.store && services.store->state().mobileMode};
}

QWidget *homeWorkersPage(const HomeServices &services)
{
    QWidget *page = buildWorkersPage(homeWorkersServices(services));
    if (auto *screen = qobject_cast<WorkersScreen *>(page))
        backToSettingsMenu(screen, services);
    return page;
}

PartsServices homePartsServices(const HomeServices &services)
{
    PartsServices parts;
    parts.api = services.api;
    parts.dialogs = services.dialogs;
    parts.files = services.files;
    parts.printer = services.printer;
    parts.pickers = sessionPickers(services);
    parts.store = services.store;
    parts.home = services.home;
    parts.admin = signedInAdmin(services);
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
        sessionPickers(services));
}

CalendarServices homeCalendarServices(const HomeServices &services)
{
    CalendarServices calendar;
    calendar.dialogs = services.dialogs;
    calendar.pickers = sessionPickers(services);
    calendar.createCustomer = [](QWidget *from, Customer prefill) -> QCoro::Task<std::optional<Customer>> {
        CustomerRouteRequest request;
        request.prefillCustomer = std::move(prefill);
        request.closeOnSave = true;
        const std::optional<Customer> created = co_await navigation::createCustomerThroughEditor(from, request);
        co_return created;
    };
    return calendar;
}

GeneralSettingsPageServices generalSettingsServices(const HomeServices &services)
{
    StoreBloc *store = services.store;
    GeneralSettingsPageServices pages;
    // A save reaches StoreBloc at once, before the "shops" topic echoes it.
    const auto published = [store = QPointer<StoreBloc>(store)](const Shop &shop) {
        if (store)
            store->add(UpdatedStore{shop});
    };
    pages.shops = std::make_shared<PublishingShopRepository>(store->shopRepository(), published);
    pages.ownShops =
        std::make_shared<PublishingShopRepository>(std::make_shared<ApiShopRepository>(services.api), published);
    pages.devices = std::make_shared<ApiDeviceRepository>(services.api);
    pages.errors = std::make_shared<ApiErrorRepository>(services.api);
    pages.branches = std::make_shared<ApiBranchRepository>(services.api);
    pages.scheduledWork = std::make_shared<ApiScheduledWorkRepository>(services.api);
    pages.timeTerminal = std::make_shared<ApiTimeTerminalRepository>(services.api);
    pages.dialogs = services.dialogs;
    pages.shop = store->state().store;
    pages.currentShop = [store = QPointer<StoreBloc>(store)]() -> std::optional<Shop> {
        return store ? store->state().store : std::nullopt;
    };
    pages.updatedStore = published;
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
    work.pickers = sessionPickers(services);
    work.user = services.myUser->state().user;
    StoreBloc *store = services.store;
    work.mobile = [store] {
        return store && store->state().mobileMode;
    };
    return buildScheduledWorkPage(services.api, std::move(work), services.home);
}

SettingsHubView settingsHubView(const HomeServices &services)
{
    SettingsHubView view;
    const auto &user = services.myUser->state().user;
    const StoreState &store = services.store->state();
    view.facts.admin = user && user->admin;
    view.facts.mobileMode = store.mobileMode;
    view.facts.useStoragePlaces = store.store && store.store->shopDetails && store.store->shopDetails->useStoragePlaces;
    if (user)
        view.userName = user->firstName + u' ' + user->lastName;
    return view;
}

// A hub tile's pushed page: the built one of that title, else a placeholder with the title.
QWidget *settingsTileScreen(const QString &title, const HomeServices &services)
{
    for (const SettingsPageEntry &entry : builtSettingsPages()) {
        if (entry.title == title && entry.push)
            return entry.push(services);
    }
    return pushedPlaceholder(title);
}

// Started and left to itself: failures end in the log, and it pushes only while the hub is shown.
QCoro::Task<void> editProfileFromHub(QPointer<QWidget> hub, HomeServices services)
{
    const std::optional<ProfileEditorRequest> request = co_await loadProfileEditorRequest(services);
    PageStack *stack = request && hub && hub->isVisible() ? PageStack::of(hub) : nullptr;
    if (stack)
        stack->push(buildProfileEditorPage(services, *request));
}

QWidget *homeSettingsHub(const HomeServices &services)
{
    auto *hub = new SettingsScreen([services] { return settingsHubView(services); });
    for (BlocBase *holder : {static_cast<BlocBase *>(services.myUser), static_cast<BlocBase *>(services.store),
                             static_cast<BlocBase *>(services.partner)}) {
        if (holder)
            QObject::connect(holder, &BlocBase::stateChanged, hub, &SettingsScreen::refresh);
    }
    QObject::connect(hub, &SettingsScreen::tileChosen, hub, [services, hub](const SettingsHubTile &tile) {
        // Found before the switch: a tile that switches the page takes the hub away.
        PageStack *stack = PageStack::of(hub);
        services.home->add(HomeChangeMenu{.status = tile.page});
        if (tile.pushesScreen && stack)
            stack->push(settingsTileScreen(tile.title, services));
    });
    QObject::connect(hub, &SettingsScreen::profileRequested, hub,
                     [services, hub] { editProfileFromHub(QPointer<QWidget>(hub), services); });
    QObject::connect(hub, &SettingsScreen::logoutRequested, hub,
                     [services] { services.authentication->add(AuthenticationLogout{}); });
    QObject::connect(hub, &SettingsScreen::versionRequested, hub, [services] {
        const auto &shop = services.store->state().store;
        services.home->add(HomeShowOverlay{
            VersionOverlayData{.reducedColor = shop && shop->shopDetails && shop->shopDetails->reducedColor}});
    });
    QObject::connect(hub, &SettingsScreen::videoRequested, hub, [services] {
        if (!services.dialogs || !services.dialogs->openUrl(QUrl(QStringLiteral(MORVANTIS_VIDEO_CHANNEL_URL))))
            qDebug() << "Webseite kann nicht geöffnet werden";
    });
    return hub;
}

} // namespace

// Every settings page and station that is built, in the settings hub's order (its function tiles
// first, then its settings tiles). A hub tile that opens a page of its own above the home screen
// (stations, partner connections, AI assistants) pushes the `push` builder of the entry with the
// tile's title, and a placeholder with the title while there is none; the other tiles switch the
// home page, which buildHomePage builds.
//
// To add a page, add one line in the hub's order with the tile's German title and what the tile does:
//   - a page of the home screen:       {u"Filialen"_s, HomeStatus::branches},
//   - a page pushed above the home screen, which keeps the home screen on `settings`:
//                                      {u"TV-Modus"_s, HomeStatus::settings, nullptr, &buildTelevisionPage},
//     with the builder (`QWidget *(const HomeServices &)`) declared in this file's header;
//   - offered to some users only, as the hub's tile is: the rule as the third value
//                                      {u"Mitarbeiter"_s, HomeStatus::workers, &shownToAdmins},
const QList<SettingsPageEntry> &builtSettingsPages()
{
    static const QList<SettingsPageEntry> entries{
        {u"Stempel-Terminal"_s, HomeStatus::settings, &shownToAdmins, &buildTimeTerminalPage},
        {u"Kiosk Mode (nur Kunde)"_s, HomeStatus::settings, nullptr, &buildSelfAddCustomerPage},
        {u"Kiosk Mode (mit Auftrag)"_s, HomeStatus::settings, nullptr, &buildKioskWithJobPage},
        {u"Unterschriftenpad"_s, HomeStatus::settings, nullptr, &buildSignatureStationPage},
        {u"Allgemeine Einstellungen"_s, HomeStatus::general},
        {u"Filialen"_s, HomeStatus::branches},
        {u"Gerätedatenbank"_s, HomeStatus::devices},
        {u"Fehlerdatenbank"_s, HomeStatus::errors},
        {u"Statusverwaltung"_s, HomeStatus::status},
        {u"Zustandsdatenbank"_s, HomeStatus::conditions},
        {u"Auftragsabwicklung"_s, HomeStatus::processes},
        {u"Lagerfachverwaltung"_s, HomeStatus::storagePlaces, &shownWithStoragePlaces},
        {u"Lokale Einstellungen"_s, HomeStatus::localSettings},
        {u"Backups"_s, HomeStatus::backups, &shownToAdmins},
        {u"Leihgeräte"_s, HomeStatus::loaners},
        {u"Kassen"_s, HomeStatus::cashRegisterClients},
        {u"Partneranbindungen"_s, HomeStatus::settings, &shownToAdmins, &buildPartnerConnectionsPage},
        {u"KI-Assistenten"_s, HomeStatus::settings, nullptr, &buildAiAssistantsPage},
        {u"TV-Modus"_s, HomeStatus::settings, nullptr, &buildTelevisionPage},
        {u"Support"_s, HomeStatus::support},
    };
    return entries;
}

QString homePageTitle(HomeStatus page)
{
    // In the order of HomeStatus.
    static constexpr std::array<const char *, homeStatusCount> titles{
        // HomeStatus::dashboard on
        "Dashboard", "Kalender", "Mitarbeiterplanung", "Kunden", "Aufträge", "Geräteankauf", "Rechnungen", "Kasse",
        "Warenwirtschaft", "Wartungen",
        // HomeStatus::settings on
        "Einstellungen", "Allgemeine Einstellungen", "Filialen", "Mitarbeiter", "Lokale Einstellungen", "Backups",
        "Gerätedatenbank", "Statusverwaltung", "Lagerfachverwaltung", "Auftragsabwicklung", "Zustandsdatenbank",
        "Fehlerdatenbank", "Leihgeräte", "Angebote", "Kassen", "Tokens",
        nullptr, // the placeholder has no title
        "Support"};
    return enumText(page, titles);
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
        return homeSettingsHub(services);
    case HomeStatus::tokens:
        return new Tokens(*services.home);
    case HomeStatus::localSettings:
        return buildLocalSettingsPage(*services.home, signedInAdmin(services),
                                      [store = QPointer<StoreBloc>(services.store)](bool darkMode) {
                                          if (store)
                                              store->add(ChangeLightness{darkMode});
                                      });
    case HomeStatus::jobs:
        return buildJobsPage(services);
    case HomeStatus::customers:
        return buildCustomersPage(services);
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
        return buildDevicesPage(services);
    case HomeStatus::errors:
        return buildErrorsPage(services);
    case HomeStatus::status:
        return buildStatusPage(services);
    case HomeStatus::conditions:
        return buildConditionsPage(services);
    case HomeStatus::processes:
        return buildProcessesPage(services);
    case HomeStatus::storagePlaces:
        return buildStoragePlacesPage(services);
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
    case HomeStatus::workers:
        return homeWorkersPage(services);
    case HomeStatus::loaners:
        return homeLoanersPage(services);
    case HomeStatus::boughtDevices:
        return homeBoughtDevicesPage(services);
    case HomeStatus::offers:
        return homeOffersPage(services);
    case HomeStatus::placeholder:
        return homePlaceholder(page);
    }
    return homePlaceholder(page);
}

void installHomeEntryPoints(const HomeServices &services)
{
    installCustomerEntryPoints(services);
    installPartsEntryPoints(homePartsServices(services));
    installInvoiceEntryPoints(invoiceServicesOf(services));
    installMasterDataEntryPoints(services);
    entryPoints().showPosDialog =
        [services](QWidget *from, QList<ReceiptPosition> positions) -> QCoro::Task<std::optional<PosDialogResult>> {
        // Named arguments: GCC 12 may destroy temporaries of an awaited call twice.
        PosScreenServices till = homePosServices(services);
        co_return co_await showPosDialog(from, std::move(positions), std::move(till));
    };
    entryPoints().routeToMaintenance = [services](QWidget *from,
                                                  MaintenanceEditorRequest request) -> QCoro::Task<void> {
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

QWidget *buildKioskWithJobPage(const HomeServices &services)
{
    return buildInternalKioskPage(
        {services.api, services.store, services.myUser, makeCustomerRepository(services, true)});
}

QWidget *buildSignatureStationPage(const HomeServices &services)
{
    // The pad number is read when the station opens; a workstation that never set one is pad 1.
    bool known = false;
    const int pad = cache().value(CacheKey::keypadNumber).toInt(&known);
    return signature_station::buildSignatureStationPage(services.api, services.store, known ? pad : 1);
}

QWidget *buildTimeTerminalPage(const HomeServices &services)
{
    const std::optional<Shop> &shop = services.store ? services.store->state().store : std::nullopt;
    return time_terminal::buildTimeTerminalPage(services.api, services.dialogs, shop ? shop->name : QString(),
                                                signedInAdmin(services));
}

QWidget *buildTelevisionPage(const HomeServices &services)
{
    std::optional<Shop> shop = services.store ? services.store->state().store : std::nullopt;
    TelevisionScreen *screen = buildTelevisionScreen(services.api, std::move(shop));
    QObject::connect(screen, &TelevisionScreen::leaveRequested, screen, [screen] {
        if (auto *stack = PageStack::of(screen))
            stack->pop(screen);
    });
    return screen;
}

QWidget *buildSelfAddCustomerPage(const HomeServices &services)
{
    return customers::buildSelfAddCustomerPage(services);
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

QWidget *buildProfileEditorPage(const HomeServices &services, const ProfileEditorRequest &request)
{
    return buildAddWorkerPage(homeWorkersServices(services), request.branch, request.user);
}

QCoro::Task<std::optional<ProfileEditorRequest>> loadProfileEditorRequest(HomeServices services)
{
    ProfileEditorRequest request{.branches = std::make_shared<ApiBranchRepository>(services.api),
                                 .users = std::make_shared<ApiUserRepository>(services.api),
                                 .user = services.myUser->state().user};
    try {
        const QString search;
        const std::optional<int> all;
        const auto [count, branches] = co_await request.branches->queryBranchs(search, all);
        Q_UNUSED(count)
        request.branch = branchOfUser(branches, request.user ? request.user->branchNumber : std::nullopt);
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Filialen für das Profil konnten nicht geladen werden"),
                         QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    co_return request;
}

QWidget *buildPartnerConnectionsPage(const HomeServices &services)
{
    auto shown = std::make_shared<QPointer<QWidget>>();
    auto *page = new PartnerScreen(*services.partner, services.dialogs, [services, shown](const PartnerState &state) {
        PageStack *stack = *shown ? PageStack::of(*shown) : nullptr;
        if (stack)
            stack->push(buildLexofficeInitialSyncPage(services, state));
    });
    *shown = page;
    QObject::connect(page, &PartnerScreen::closeRequested, page, [page] {
        if (auto *stack = PageStack::of(page))
            stack->pop(page);
    });
    return page;
}

QWidget *buildLexofficeInitialSyncPage(const HomeServices &services, const PartnerState &state)
{
    std::optional<QString> host;
    for (const PartnerConnection &connection : state.partnerConnections) {
        if (connection.configuration == lexwareOfficeConfiguration()) {
            host = connection.configuration.appHost;
            break;
        }
    }
    return settings::buildLexofficeInitialSyncPage(
        services.api, host, services.dialogs, [store = QPointer<StoreBloc>(services.store)] {
            return store && store->state().store ? store->state().store->shopNumber : 0;
        });
}

QWidget *buildAiAssistantsPage(const HomeServices &services)
{
    return settings::buildAiAssistantsPage(services.api, signedInAdmin(services), services.dialogs);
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

} // namespace home
