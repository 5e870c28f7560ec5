/*
 * Checks the functions behind the home page that decide what it shows: the side bar and its pages,
 * the update notice, the user's initials and name, the user's branch and the workshop number. They
 * are called directly with plain values and no widgets are built. Many cases are about missing
 * data, such as no shop, no details, no name or no branch, where the page must still get something
 * it can show.
 */
#include <QTest>

#include "branch_repository/models/branch.h"
#include "shell/home_navigation.h"
#include "shop_repository/models/shop.h"
#include "support/test_main.h"
#include "user_repository/models/user.h"

using namespace home;

using namespace Qt::StringLiterals;

namespace {

// An empty argument gives a shop without details, which is not the same as details with
// maintenance switched off. Having no shop at all is a third case that callers write themselves.
std::optional<Shop> shopWith(std::optional<bool> maintenance)
{
    Shop shop;
    shop.shopNumber = 1001;
    if (maintenance) {
        ShopDetails details;
        details.enableMaintenance = *maintenance;
        shop.shopDetails = details;
    }
    return shop;
}

// Android is set in every case, so a version that is not for Windows is still available somewhere.
AvailableVersion version(const QString &number, bool windows)
{
    AvailableVersion available;
    available.version = number;
    available.availableWindows = windows;
    available.availableAndroid = true;
    return available;
}

} // namespace

class HomeNavigationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sideBarEntriesFollowTheMaintenanceSetting_data()
    {
        QTest::addColumn<std::optional<Shop>>("shop");
        QTest::addColumn<QStringList>("texts");
        // These entries do not depend on the shop. The settings are added per row because the
        // maintenance entry comes between them and the rest.
        const QStringList common{u"Dashboard"_s, u"Kalender"_s,           u"Kunden"_s,
                                 u"Aufträge"_s,  u"Mitarbeiterplanung"_s, u"Geräteankauf"_s,
                                 u"Kasse"_s,     u"Rechnungen"_s,         u"Warenwirtschaft"_s};
        QTest::newRow("no shop") << std::optional<Shop>() << (common + QStringList{u"Einstellungen"_s});
        // Missing details count as maintenance switched off.
        QTest::newRow("shop without details") << shopWith(std::nullopt) << (common + QStringList{u"Einstellungen"_s});
        QTest::newRow("maintenance off") << shopWith(false) << (common + QStringList{u"Einstellungen"_s});
        QTest::newRow("maintenance on") << shopWith(true) << (common + QStringList{u"Wartungen"_s, u"Einstellungen"_s});
    }
    void sideBarEntriesFollowTheMaintenanceSetting()
    {
        QFETCH(std::optional<Shop>, shop);
        QFETCH(QStringList, texts);
        QStringList shown;
        for (const SideBarEntry &entry : sideBarEntries(shop))
            shown << entry.text;
        // Compares the whole list, so order matters as much as content.
        QCOMPARE(shown, texts);
    }

    void eachEntryLeadsToItsPage()
    {
        // Maintenance has to be on, otherwise its page would be missing from the entries.
        const QList<SideBarEntry> entries = sideBarEntries(shopWith(true));
        const QList<HomeStatus> pages{HomeStatus::dashboard,   HomeStatus::calendar,      HomeStatus::customers,
                                      HomeStatus::jobs,        HomeStatus::scheduledWork, HomeStatus::boughtDevices,
                                      HomeStatus::pos,         HomeStatus::invoices,      HomeStatus::inventory,
                                      HomeStatus::maintenance, HomeStatus::settings};
        // Has to come before the loop: a mismatch ends the test before an index can run past the
        // shorter list.
        QCOMPARE(entries.size(), pages.size());
        for (qsizetype i = 0; i < pages.size(); ++i)
            QCOMPARE(entries[i].page, pages[i]);
    }

    // The rows take 3.12.0 as the running version and have to move along when that changes. The
    // notice needs both a higher number and a release for Windows.
    void theUpdateNoticeNeedsANewerWindowsVersion_data()
    {
        QTest::addColumn<std::optional<AvailableVersion>>("available");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none known") << std::optional<AvailableVersion>() << false;
        QTest::newRow("newer for Windows") << std::optional(version(u"3.13.0"_s, true)) << true;
        QTest::newRow("newer, not for Windows") << std::optional(version(u"3.13.0"_s, false)) << false;
        QTest::newRow("the running version") << std::optional(version(u"3.12.0"_s, true)) << false;
        QTest::newRow("older") << std::optional(version(u"3.11.9"_s, true)) << false;
        // A version that cannot be read gives no notice and no error.
        QTest::newRow("unreadable") << std::optional(version(u"3.13-beta"_s, true)) << false;
    }
    void theUpdateNoticeNeedsANewerWindowsVersion()
    {
        QFETCH(std::optional<AvailableVersion>, available);
        QFETCH(bool, shown);
        QCOMPARE(showsUpdateNotice(available), shown);
    }

    void theUpdateNoticeNamesEveryPlatform()
    {
        AvailableVersion available = version(u"3.13.0"_s, true);
        // The tooltip still ticks Web: the web version is listed as available whatever this flag
        // says. iOS and MacOS are never set here and show as x.
        available.availableWeb = false;
        QCOMPARE(updateNoticeText(available), u"Version 3.13.0 ist verfügbar"_s);
        QCOMPARE(updateNoticeTooltip(available), u"Verfügbar auf:\nWeb ✓\nWindows ✓\nAndroid ✓\niOS x\nMacOS x"_s);
    }

    void theUserShowsInitialsAndName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("name");
        QTest::newRow("both names") << u"Anna"_s << u"Berg"_s << u"AB"_s << u"Anna Berg"_s;
        // First and last name are joined by a space even when one is missing, so "Anna " keeps its
        // trailing space and two empty names give a single space.
        QTest::newRow("no last name") << u"Anna"_s << QString() << u"A"_s << u"Anna "_s;
        QTest::newRow("no names") << QString() << QString() << QString() << u" "_s;
    }
    void theUserShowsInitialsAndName()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initials);
        QFETCH(QString, name);
        User user;
        user.firstName = first;
        user.lastName = last;
        QCOMPARE(userInitials(user), initials);
        QCOMPARE(userDisplayName(user), name);
    }

    void theProfileEditorGetsTheUsersBranch_data()
    {
        QTest::addColumn<std::optional<int>>("branchNumber");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("the user's branch") << std::optional<int>(2) << std::optional<QString>(u"Süd"_s);
        // The search covers only the branches passed in. Number 9 is not among them, so the result
        // is empty, as for a user without a branch.
        QTest::newRow("a branch not on the first page") << std::optional<int>(9) << std::optional<QString>();
        QTest::newRow("a user without branch") << std::optional<int>() << std::optional<QString>();
    }
    void theProfileEditorGetsTheUsersBranch()
    {
        QFETCH(std::optional<int>, branchNumber);
        QFETCH(std::optional<QString>, expected);
        Branch north;
        north.branchNumber = 1;
        north.name = u"Nord"_s;
        Branch south;
        south.branchNumber = 2;
        south.name = u"Süd"_s;
        // The wanted branch is the second in the list, so taking simply the first would fail.
        const std::optional<Branch> found = branchOfUser({north, south}, branchNumber);
        // Reduced to the name, which keeps "not found" apart from a branch with an empty name.
        QCOMPARE(found ? std::optional<QString>(found->name) : std::nullopt, expected);
    }

    void theHeadNamesTheWorkshop()
    {
        QCOMPARE(workshopNumberText(shopWith(std::nullopt)), u"Werkstattnummer: 1001"_s);
        // Without a shop the label stays and a question mark takes the place of the number.
        QCOMPARE(workshopNumberText(std::nullopt), u"Werkstattnummer: ?"_s);
    }
};

MORVANTIS_TEST(HomeNavigationTest)
#include "home_navigation_test.moc"
