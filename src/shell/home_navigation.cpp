#include "shell/home_navigation.h"

#include "branch_repository/models/branch.h"
#include "core/utils/program_version.h"
#include "shop_repository/models/shop.h"
#include "user_repository/models/user.h"

namespace home {

QList<SideBarEntry> sideBarEntries(const std::optional<Shop> &shop)
{
    QList<SideBarEntry> entries{
        {QStringLiteral("Dashboard"), HomeIcon::dashboard, HomeStatus::dashboard},
        {QStringLiteral("Kalender"), HomeIcon::calendarMonth, HomeStatus::calendar},
        {QStringLiteral("Kunden"), HomeIcon::person, HomeStatus::customers},
        {QStringLiteral("Aufträge"), HomeIcon::fileCopy, HomeStatus::jobs},
        {QStringLiteral("Mitarbeiterplanung"), HomeIcon::eventAvailable, HomeStatus::scheduledWork},
        {QStringLiteral("Geräteankauf"), HomeIcon::shoppingBag, HomeStatus::boughtDevices},
        {QStringLiteral("Kasse"), HomeIcon::pointOfSale, HomeStatus::pos},
        {QStringLiteral("Rechnungen"), HomeIcon::receipt, HomeStatus::invoices},
        {QStringLiteral("Warenwirtschaft"), HomeIcon::dataset, HomeStatus::inventory},
    };
    if (shop && shop->shopDetails && shop->shopDetails->enableMaintenance)
        entries.append({QStringLiteral("Wartungen"), HomeIcon::repeat, HomeStatus::maintenance});
    entries.append({QStringLiteral("Einstellungen"), HomeIcon::settings, HomeStatus::settings});
    return entries;
}

bool sideBarFollowsPage(HomeStatus page)
{
    return page == HomeStatus::jobs || page == HomeStatus::inventory || page == HomeStatus::boughtDevices ||
           page == HomeStatus::pos;
}

bool showsUpdateNotice(const std::optional<AvailableVersion> &available)
{
    return available && available->availableWindows && compareVersions(available->version) > 0;
}

QString updateNoticeText(const AvailableVersion &available)
{
    return QStringLiteral("Version ") + available.version + QStringLiteral(" ist verfügbar");
}

QString updateNoticeTooltip(const AvailableVersion &available)
{
    const auto mark = [](bool published) {
        return published ? QStringLiteral("✓") : QStringLiteral("x");
    };
    return QStringLiteral("Verfügbar auf:\nWeb ✓\nWindows ") + mark(available.availableWindows) +
           QStringLiteral("\nAndroid ") + mark(available.availableAndroid) + QStringLiteral("\niOS ") +
           mark(available.availableIos) + QStringLiteral("\nMacOS ") + mark(available.availableMacos);
}

QString userInitials(const User &user)
{
    return user.firstName.left(1) + user.lastName.left(1);
}

QString userDisplayName(const User &user)
{
    return user.firstName + u' ' + user.lastName;
}

QString workshopNumberText(const std::optional<Shop> &shop)
{
    return QStringLiteral("Werkstattnummer: ") + (shop ? QString::number(shop->shopNumber) : QStringLiteral("?"));
}

std::optional<Branch> branchOfUser(const QList<Branch> &branches, std::optional<int> branchNumber)
{
    if (!branchNumber)
        return std::nullopt;
    for (const Branch &branch : branches) {
        if (branch.branchNumber == *branchNumber)
            return branch;
    }
    return std::nullopt;
}

} // namespace home
