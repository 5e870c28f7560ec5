#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "navigation/home/home_status.h"
#include "shell/home_icons.h"

struct AvailableVersion;
class Branch;
struct Shop;
struct User;

namespace home {

// One entry of the home screen's side bar.
struct SideBarEntry {
    QString text;
    HomeIcon icon = HomeIcon::dashboard;
    HomeStatus page = HomeStatus::dashboard;

    bool operator==(const SideBarEntry &) const = default;
};

// The side bar's entries in their order; "Wartungen" only when the shop's details enable maintenance.
QList<SideBarEntry> sideBarEntries(const std::optional<Shop> &shop);

// The side bar follows page switches made elsewhere (a scan, another page) only for these pages.
bool sideBarFollowsPage(HomeStatus page);

// Whether the top bar announces `available`: newer than the running program and published for
// Windows, the platform this program is built for.
bool showsUpdateNotice(const std::optional<AvailableVersion> &available);
QString updateNoticeText(const AvailableVersion &available);
// Lists every platform; Web always with "✓".
QString updateNoticeTooltip(const AvailableVersion &available);

// The first character of the first and of the last name; an empty name gives no character.
QString userInitials(const User &user);
QString userDisplayName(const User &user);

// The branch with the user's branch number among `branches`; none without a number or a match.
std::optional<Branch> branchOfUser(const QList<Branch> &branches, std::optional<int> branchNumber);

// "Werkstattnummer: 1001", or "?" for the number when no shop is loaded.
QString workshopNumberText(const std::optional<Shop> &shop);

} // namespace home
