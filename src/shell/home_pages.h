#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "branch_repository/models/branch.h"
#include "navigation/home/home_services.h"
#include "navigation/home/home_status.h"
#include "shell/settings_placeholder_page.h"
#include "user_repository/models/user.h"

class BranchRepository;
class QWidget;
namespace authentication {
struct PartnerState;
}
class UserRepository;
struct Shop;

namespace home {

// What the worker editor for the signed-in user is opened with: the repositories the home screen
// made for it, the user, and the user's branch.
struct ProfileEditorRequest {
    std::shared_ptr<BranchRepository> branches{};
    std::shared_ptr<UserRepository> users{};
    std::optional<User> user{};
    std::optional<Branch> branch{};
};

// The one place where every page of the home screen, and every page that the home screen pushes,
// is wired to its screen and state holders. A feature that builds its page replaces its case here;
// until then the page is a plain page with its German title.
//
// A page owns the state holders it creates (as its children): the home screen closes them when the
// page is left, and builds the page afresh, with new holders and their start events, when it returns.

// The German title of a page, as the side bar or the settings hub names it; empty for `placeholder`.
QString homePageTitle(HomeStatus page);

// The settings pages and stations that the settings page lists until the settings hub is built.
const QList<SettingsPageEntry> &builtSettingsPages();

// The content of the home screen for `page`.
QWidget *buildHomePage(HomeStatus page, const HomeServices &services);

// Makes the cross-feature entry points (entryPoints()) open the built pages of this session.
void installHomeEntryPoints(const HomeServices &services);

// Pages pushed above the home screen.
QWidget *buildInvoicePage(const HomeServices &services, const QString &invoiceId);
QWidget *buildMaintenancePage(const HomeServices &services, const QString &maintenanceId);
QWidget *buildProfileEditorPage(const HomeServices &services, const ProfileEditorRequest &request);
// What the profile editor opens with, for the top bar's menu and the settings hub alike. Every
// branch is loaded, since the user's own may come after the first page. None when the branches
// could not be loaded: the editor needs them, so it does not open (the failure is logged).
QCoro::Task<std::optional<ProfileEditorRequest>> loadProfileEditorRequest(HomeServices services);
QWidget *buildPartnerConnectionsPage(const HomeServices &services);
// The Lexware Office first synchronisation for the connections of `state`.
QWidget *buildLexofficeInitialSyncPage(const HomeServices &services, const authentication::PartnerState &state);
// "KI-Assistenten", with a new holder that loads at once.
QWidget *buildAiAssistantsPage(const HomeServices &services);
QWidget *buildOnboardingPage(const HomeServices &services, const Shop &shop);
// The hidden game of the what's-new overlay; none while there is no game, and nothing is pushed.
// The customers' self-registration station ("Kiosk Mode (nur Kunde)").
QWidget *buildSelfAddCustomerPage(const HomeServices &services);
QWidget *buildKioskWithJobPage(const HomeServices &services);
// The signature station for this workstation's pad number, pushed above the home screen.
QWidget *buildSignatureStationPage(const HomeServices &services);
// The stamping terminal, pushed above the home screen.
QWidget *buildTimeTerminalPage(const HomeServices &services);
// The waiting-room display of offers and the job count, pushed above the home screen.
QWidget *buildTelevisionPage(const HomeServices &services);
QWidget *buildGamePage(const HomeServices &services);

} // namespace home
