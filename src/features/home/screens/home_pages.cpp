#include "features/home/screens/home_pages.h"

#include <QWidget>

#include "components/page_stack.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/dashboard/screens/dashboard.h"
#include "features/dashboard/screens/dashboard_page.h"
#include "features/home/screens/home_services.h"
#include "features/jobs/screens/jobs_screen.h"
#include "components/placeholder_page.h"
#include "features/onboarding/screens/onboarding.h"
#include "features/onboarding/screens/onboarding_page.h"
#include "features/settings/screens/backup_screen.h"
#include "features/settings/screens/settings_pages.h"
#include "features/settings/screens/support_screen.h"
#include "shop_repository/models/shop.h"
#include "snake/screens/snake.h"

using namespace Qt::StringLiterals;

namespace {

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
        {u"Backups"_s, HomeStatus::backups, &shownToAdmins},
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
    case HomeStatus::calendar:
    case HomeStatus::scheduledWork:
    case HomeStatus::customers:
    case HomeStatus::boughtDevices:
    case HomeStatus::invoices:
    case HomeStatus::pos:
    case HomeStatus::inventory:
    case HomeStatus::maintenance:
    case HomeStatus::general:
    case HomeStatus::branches:
    case HomeStatus::workers:
    case HomeStatus::localSettings:
    case HomeStatus::devices:
    case HomeStatus::status:
    case HomeStatus::storagePlaces:
    case HomeStatus::processes:
    case HomeStatus::conditions:
    case HomeStatus::errors:
    case HomeStatus::loaners:
    case HomeStatus::offers:
    case HomeStatus::cashRegisterClients:
    case HomeStatus::tokens:
    case HomeStatus::placeholder:
        return homePlaceholder(page);
    }
    return homePlaceholder(page);
}

QWidget *buildInvoicePage(const HomeServices &, const QString &)
{
    return pushedPlaceholder(QStringLiteral("Rechnung"));
}

QWidget *buildMaintenancePage(const HomeServices &, const QString &)
{
    return pushedPlaceholder(QStringLiteral("Wartung"));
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
