#include "features/home/screens/home_pages.h"

#include <QWidget>

#include "features/home/screens/placeholder_page.h"
#include "shop_repository/models/shop.h"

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

QWidget *buildHomePage(HomeStatus page, const HomeServices &)
{
    switch (page) {
    case HomeStatus::dashboard:
    case HomeStatus::calendar:
    case HomeStatus::scheduledWork:
    case HomeStatus::customers:
    case HomeStatus::jobs:
    case HomeStatus::boughtDevices:
    case HomeStatus::invoices:
    case HomeStatus::pos:
    case HomeStatus::inventory:
    case HomeStatus::maintenance:
    case HomeStatus::settings:
    case HomeStatus::general:
    case HomeStatus::branches:
    case HomeStatus::workers:
    case HomeStatus::localSettings:
    case HomeStatus::backups:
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
    case HomeStatus::support:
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

QWidget *buildOnboardingPage(const HomeServices &, const Shop &)
{
    return pushedPlaceholder(QStringLiteral("Einrichtung"));
}

QWidget *buildGamePage(const HomeServices &)
{
    return nullptr;
}
