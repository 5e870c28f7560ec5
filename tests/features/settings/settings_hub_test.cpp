// The settings hub and the workstation settings page: which tiles whom, in which order and columns,
// and what the workstation page refuses, saves and switches.

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/settings_grid.h"
#include "components/theme.h"
#include "core/local_cache.h"
#include "features/settings/screens/local_settings_screen.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/screens/tokens.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"
#include "support/legibility.h"
#include "support/no_home_lookups.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/whole_program.h"

using namespace home;
using namespace settings;

namespace {

// Checks the settings hub on three levels: the plain tile lists for given facts, the
// SettingsScreen that draws them, and the workstation page with its LocalSettingsBloc. The hub
// gets its facts from a callable, so a test controls user and mode and can change them before a
// refresh. The workstation tests load first, then edit and save, and compare bloc state, cache and
// theme. init() gives each test an empty cache and a preference file of its own. This helper
// reduces tiles to their titles, so that a comparison covers selection and order together.
QStringList hubTitles(const QList<SettingsHubTile> &tiles)
{
    QStringList titles;
    for (const SettingsHubTile &tile : tiles)
        titles << tile.title;
    return titles;
}

} // namespace

// Preference store and cache are reached through free functions and shared by the whole process,
// so the fixture sets both before a test and puts them back after it.
class SettingsHubTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer also deletes the folder of the test before, with its preference
        // file.
        m_folder = std::make_unique<QTemporaryDir>();
        setPreferenceStorePath(m_folder->filePath(QStringLiteral("preferences.ini")));
        cache() = QVariantMap();
    }
    void cleanup()
    {
        setPreferenceStorePath(QString());
        cache() = QVariantMap();
    }

    // With every fact in the tiles' favour the lists are complete: 5 functions and 17 data pages.
    // The other tile tests count down from these numbers.
    void anAdministratorSeesEveryTileInTheHubsOrder()
    {
        const SettingsHubFacts facts{.admin = true, .mobileMode = false, .useStoragePlaces = true};
        QCOMPARE(hubTitles(featureTiles(facts)),
                 (QStringList{QStringLiteral("TV-Modus"), QStringLiteral("Kiosk Mode (nur Kunde)"),
                              QStringLiteral("Kiosk Mode (mit Auftrag)"), QStringLiteral("Unterschriftenpad"),
                              QStringLiteral("Stempel-Terminal")}));
        QCOMPARE(
            hubTitles(tileDataTemplate(facts)),
            (QStringList{QStringLiteral("Allgemeine Einstellungen"), QStringLiteral("Filialen"),
                         QStringLiteral("Mitarbeiter"), QStringLiteral("Lokale Einstellungen"),
                         QStringLiteral("Backups"), QStringLiteral("Gerätedatenbank"),
                         QStringLiteral("Statusverwaltung"), QStringLiteral("Lagerfachverwaltung"),
                         QStringLiteral("Auftragsabwicklung"), QStringLiteral("Zustandsdatenbank"),
                         QStringLiteral("Fehlerdatenbank"), QStringLiteral("Leihgeräte"), QStringLiteral("Angebote"),
                         QStringLiteral("Kassen"), QStringLiteral("Partneranbindungen"),
                         QStringLiteral("KI-Assistenten"), QStringLiteral("Support")}));
        // Pushed screens keep the home screen on the hub.
        for (const SettingsHubTile &tile : featureTiles(facts) + tileDataTemplate(facts)) {
            if (tile.pushesScreen)
                QCOMPARE(tile.page, HomeStatus::settings);
            // Each tile needs a picture, whatever page it leads to.
            QVERIFY(tile.drawing);
        }
    }

    // Each row changes one fact against the full hub and names the titles that must then be gone,
    // from both lists together.
    void tilesFollowTheUserAndTheShop_data()
    {
        QTest::addColumn<SettingsHubFacts>("facts");
        QTest::addColumn<int>("functions");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("not an administrator")
            << SettingsHubFacts{.admin = false, .mobileMode = false, .useStoragePlaces = true} << 4
            << QStringList{QStringLiteral("Stempel-Terminal"), QStringLiteral("Mitarbeiter"), QStringLiteral("Backups"),
                           QStringLiteral("Partneranbindungen")};
        QTest::newRow("mobile") << SettingsHubFacts{.admin = true, .mobileMode = true, .useStoragePlaces = true} << 5
                                << QStringList{QStringLiteral("Angebote")};
        QTest::newRow("no storage places")
            << SettingsHubFacts{.admin = true, .mobileMode = false, .useStoragePlaces = false} << 5
            << QStringList{QStringLiteral("Lagerfachverwaltung")};
    }
    void tilesFollowTheUserAndTheShop()
    {
        QFETCH(SettingsHubFacts, facts);
        QFETCH(int, functions);
        QFETCH(QStringList, missing);
        QCOMPARE(featureTiles(facts).size(), functions);
        const QStringList all = hubTitles(featureTiles(facts) + tileDataTemplate(facts));
        // The full hub has 5 + 17 = 22 tiles. Without administrator rights four are missing, which
        // leaves 18: 4 functions and 14 data pages. The other two rows lose one each and keep 21.
        QCOMPARE(all.size(), 5 + 17 - missing.size());
        // The count alone would accept the wrong tile missing; the names settle which ones.
        for (const QString &title : missing)
            QVERIFY2(!all.contains(title), qPrintable(title));
    }

    void theWelcomeRowShowsInMobileModeOnly_data()
    {
        QTest::addColumn<bool>("mobile");
        QTest::newRow("mobile") << true;
        QTest::newRow("desktop") << false;
    }
    void theWelcomeRowShowsInMobileModeOnly()
    {
        QFETCH(bool, mobile);
        SettingsScreen hub([mobile] {
            return SettingsHubView{.facts = {.admin = true, .mobileMode = mobile},
                                   .userName = QStringLiteral("Anna Berg")};
        });
        // On the desktop the row is not built at all, so the lookup itself is the check.
        auto *row = hub.findChild<QWidget *>(QStringLiteral("welcomeRow"));
        QCOMPARE(row != nullptr, mobile);
        if (mobile) {
            QCOMPARE(row->findChild<QLabel *>(QStringLiteral("userNameLabel"))->text(), QStringLiteral("Anna Berg"));
            QCOMPARE(row->findChild<QToolButton *>(QStringLiteral("optionsButton"))->toolTip(),
                     QStringLiteral("Optionen anzeigen"));
        }
        // Spelled out in full, line break included, so a new version or build number has to be
        // entered here too.
        QCOMPARE(hub.findChild<QLabel *>(QStringLiteral("versionLabel"))->text(),
                 QStringLiteral("Version: 3.12.0\nBuild: 20261001"));
    }

    // The rows stand on both sides of a step: 1059 / 530 gives 1 whole column, 1060 / 530 gives 2,
    // and 1600 / 530 gives 3 with 10 pixels left over. At 500 the division gives 0, but one column
    // remains.
    void theGridsTakeOneColumnPer530Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("500") << 500 << 1;
        QTest::newRow("1059") << 1059 << 1;
        QTest::newRow("1060") << 1060 << 2;
        QTest::newRow("1600") << 1600 << 3;
    }
    void theGridsTakeOneColumnPer530Pixels()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget window;
        window.resize(width, 700);
        // The window owns the hub as its child and deletes it at the end of the test.
        auto *hub = new SettingsScreen([] { return SettingsHubView{.facts = {.admin = true}}; }, &window);
        hub->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(hub->grids().size(), 2);
        // The grids may take their final width after the window is shown, hence the retries. Both
        // grids must agree.
        for (SettingsGrid *grid : hub->grids())
            QTRY_COMPARE(grid->columnCount(), columns);
    }

    // The version row stands at the bottom right of the hub, wherever its tiles are scrolled, and covers
    // none of them; the scroll bar's handle is dragged there as a hand does.
    void theVersionRowCoversNoTileWhereverTheTilesAreScrolled()
    {
        SettingsScreen hub([] { return SettingsHubView{.facts = {.admin = true, .useStoragePlaces = true}}; });
        // Small enough that the tiles do not fit; the test depends on there being something to
        // scroll.
        hub.resize(1040, 640);
        hub.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        auto *scroll = hub.findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
        auto *row = hub.findChild<QWidget *>(QStringLiteral("versionRow"));
        QVERIFY(scroll && row && row->isVisible());
        QScrollBar *bar = scroll->verticalScrollBar();
        // The range is known once the tiles are laid out. With a maximum of 0 the positions tried
        // below would be one and the same.
        QTRY_VERIFY(bar->maximum() > 0);

        // Gives a widget's rectangle in the hub's coordinates, so that widgets with different
        // parents can be compared.
        const auto area = [&hub](const QWidget *widget) {
            return QRect(widget->mapTo(&hub, QPoint()), widget->size());
        };
        // Run at each scroll position. It measures everything anew, since scrolling moves the
        // tiles while the version row has to stay.
        const auto check = [&] {
            const QRect version = area(row);
            QVERIFY(hub.rect().contains(version));
            // Up to 40 pixels of margin are accepted. In a hub of 1040 by 640 the row must reach
            // at least x 1000 and y 600.
            QVERIFY2(version.right() >= hub.width() - 40 && version.bottom() >= hub.height() - 40,
                     "the version row is not at the bottom right");
            const QRect seen = area(scroll->viewport());
            int tiles = 0;
            for (QWidget *tile : hub.findChildren<QWidget *>(QStringLiteral("settingsTile"))) {
                // Cuts the tile down to the part inside the viewport. A tile scrolled out of view
                // leaves an empty rectangle and cannot be covered.
                const QRect shown = area(tile) & seen;
                if (shown.isEmpty())
                    continue;
                ++tiles;
                QVERIFY2(!shown.intersects(version),
                         qPrintable(tile->findChild<QLabel *>(QStringLiteral("tileTitle"))->text()));
            }
            // Without a visible tile the loop would pass having compared nothing.
            QVERIFY(tiles > 0);
        };
        for (const int value : {0, bar->maximum() / 2}) {
            bar->setValue(value);
            check();
        }
        // Dragged to the end by its handle.
        QStyleOptionSlider handle;
        // QScrollBar keeps its own filling of this option protected, so the values are set by
        // hand. Range, position and page step together decide where the style draws the handle and
        // how long it is.
        handle.initFrom(bar);
        handle.orientation = Qt::Vertical;
        handle.minimum = bar->minimum();
        handle.maximum = bar->maximum();
        handle.sliderPosition = bar->value();
        handle.sliderValue = bar->value();
        handle.pageStep = bar->pageStep();
        // The middle of the handle. A press beside it would page through the tiles instead of
        // starting a drag.
        const QPoint grip =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &handle, QStyle::SC_ScrollBarSlider, bar).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        // Pulls the pointer to the last pixel of the bar, which is further than the handle's
        // middle can follow, so the value ends at its maximum.
        QTest::mouseMove(bar, QPoint(grip.x(), bar->height() - 1));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(grip.x(), bar->height() - 1));
        QTRY_COMPARE(bar->value(), bar->maximum());
        check();

        // The video picture is a button of its own; the rest of the row opens the version notes.
        QSignalSpy video(&hub, &SettingsScreen::videoRequested);
        QSignalSpy version(&hub, &SettingsScreen::versionRequested);
        QTest::mouseClick(row->findChild<QToolButton *>(QStringLiteral("videoButton")), Qt::LeftButton);
        // Both counters are compared after each click, so a click that sent both signals would be
        // noticed.
        QCOMPARE(video.count(), 1);
        QCOMPARE(version.count(), 0);
        QTest::mouseClick(row->findChild<QLabel *>(QStringLiteral("versionLabel")), Qt::LeftButton);
        QCOMPARE(version.count(), 1);
        QCOMPARE(video.count(), 1);
    }

    // Covers a tap on a tile, which hands out the whole tile, and a change of user, which takes
    // effect with refresh().
    void aTapReportsTheTileAndTheHubRedrawsForANewUser()
    {
        bool admin = true;
        // Captures admin by reference. The hub calls this again on refresh() and then sees the
        // changed value.
        SettingsScreen hub([&admin] { return SettingsHubView{.facts = {.admin = admin}}; });
        hub.resize(1200, 800);
        hub.show();
        QList<SettingsHubTile> chosen;
        connect(&hub, &SettingsScreen::tileChosen, &hub, [&chosen](const SettingsHubTile &tile) { chosen << tile; });
        QLabel *partners = nullptr;
        for (QLabel *label : hub.findChildren<QLabel *>(QStringLiteral("tileTitle")))
            if (label->text() == QStringLiteral("Partneranbindungen"))
                partners = label;
        QVERIFY(partners);
        // The click goes to the title's parent, the tile around it, not to the label.
        QTest::mouseClick(partners->parentWidget(), Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        QVERIFY(chosen.first().pushesScreen);
        QCOMPARE(chosen.first().page, HomeStatus::settings);

        admin = false;
        hub.refresh();
        // Two grids again, not four: the ones drawn before must be gone, or their titles would be
        // collected as well.
        QTRY_COMPARE(hub.grids().size(), 2);
        QStringList titles;
        for (SettingsGrid *grid : hub.grids())
            for (const SettingsGridTile &tile : grid->tiles())
                titles << tile.title;
        QVERIFY(!titles.contains(QStringLiteral("Partneranbindungen")));
    }

    // Text that is no number and a number below 1 share one message; an empty field has its own.
    void theWorkstationPageRefusesPadNumbersBelowOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("Bitte eine ganze Zahl ab 1 eingeben");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("Bitte eine ganze Zahl ab 1 eingeben");
        QTest::newRow("empty") << QString() << QStringLiteral("Unterschriftenpad (Nummer) kann nicht leer sein");
    }
    // A refused number stops at the page: the field shows the error, the bloc's state stays as it
    // was and the file gets no entry.
    void theWorkstationPageRefusesPadNumbersBelowOne()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        HomeBloc home(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        LocalSettingsBloc bloc;
        LocalSettingsScreen page(bloc, home, true, {});
        bloc.add(LoadLocalSettings{});
        auto *field = page.findChild<CustomTextField *>(QStringLiteral("keypadNumberField"));
        // The loaded value has to be in the field first, or it could arrive later and overwrite
        // the text set next.
        QTRY_COMPARE(field->text(), QStringLiteral("1"));
        field->setText(text);
        page.save();
        // The error is there when save() returns, so no waiting is needed.
        QCOMPARE(field->errorText(), error);
        // Gives a save that was started after all the time to show in the state and the file.
        runUntilIdle();
        QCOMPARE(bloc.state().status, LocalSettingsStatus::initial);
        // Opens the preference file on its own, so the check does not depend on what the page or
        // the bloc believe.
        QVERIFY(!QSettings(m_folder->filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat)
                     .contains(QStringLiteral("morvantisSignature")));
    }

    // The switch changes the bloc's state alone. The theme callback is called by a successful
    // save, once, with the chosen value.
    void theThemeSwitchesOnSavingNotOnTheSwitch()
    {
        HomeBloc home(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        LocalSettingsBloc bloc;
        QList<bool> themes;
        LocalSettingsScreen page(bloc, home, false, [&themes](bool dark) { themes << dark; });
        bloc.add(LoadLocalSettings{});
        auto *field = page.findChild<CustomTextField *>(QStringLiteral("keypadNumberField"));
        QTRY_COMPARE(field->text(), QStringLiteral("1"));
        // Not an administrator: the worker statistics switch is not offered.
        QVERIFY(page.findChild<QCheckBox *>(QStringLiteral("workerStatisticsSwitch"))->isHidden());
        page.findChild<QCheckBox *>(QStringLiteral("darkModeSwitch"))->click();
        QTRY_VERIFY(bloc.state().darkMode);
        // The state is dark already at this point, yet nobody was told to switch.
        QVERIFY(themes.isEmpty());
        field->setText(QStringLiteral("12"));
        page.save();
        QTRY_COMPARE(bloc.state().status, LocalSettingsStatus::saved);
        QCOMPARE(themes, QList<bool>{true});
        QCOMPARE(field->text(), QStringLiteral("12"));
        // Saving also updates the shared cache, where the number must arrive as 12.
        QCOMPARE(cache().value(CacheKey::keypadNumber), QVariant(12));
        // Saved unchanged although the page did not offer it.
        QCOMPARE(cache().value(CacheKey::showWorkerStatistics), QVariant(true));
    }

    // Saving dark mode switches the theme under the open page: its back arrow and its sun or moon take
    // the dark theme's colours, as its texts do, and back again.
    void theIconsFollowTheThemeASaveSwitchesTo()
    {
        Theme::instance().applyTo(qApp);
        // The theme is one object for the whole process. The guard resets it even when a failed
        // check leaves the test early.
        const auto restore = qScopeGuard([] { Theme::instance().reset(); });
        HomeBloc home(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        LocalSettingsBloc bloc;
        // Here the callback switches the real theme, as the icons must change colour while the
        // page is open.
        LocalSettingsScreen page(bloc, home, true, [](bool dark) { Theme::instance().setDarkMode(dark); });
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        bloc.add(LoadLocalSettings{});
        QTRY_COMPARE(page.findChild<CustomTextField *>(QStringLiteral("keypadNumberField"))->text(),
                     QStringLiteral("1"));
        // Photographs the page and measures both icons against the background of the theme that
        // applies now. The first number belongs to the arrow, the second to the sun or moon.
        const auto inks = [&page] {
            const QImage shown = page.grab().toImage();
            const QColor ground = themeColors().background;
            QList<double> found;
            for (const QString &name : {QStringLiteral("backButton"), QStringLiteral("modeIconLabel")}) {
                const QWidget *icon = page.findChild<QWidget *>(name);
                found << inkContrast(shown, QRect(icon->mapTo(&page, QPoint()), icon->size()), ground);
            }
            return found;
        };
        const auto legible = [&inks] {
            const QList<double> found = inks();
            // Both icons have to reach a contrast of 3; one that kept the colour of the old theme
            // could sink into the new ground.
            return found.at(0) >= 3 && found.at(1) >= 3;
        };
        // Starts light, goes dark and returns. The second round catches icons that follow into the
        // dark but not back.
        for (const bool dark : {true, false}) {
            QTest::mouseClick(page.findChild<QCheckBox *>(QStringLiteral("darkModeSwitch")), Qt::LeftButton);
            // Saving before the bloc has taken over the switch would store the old mode.
            QTRY_COMPARE(bloc.state().darkMode, dark);
            QTest::mouseClick(page.findChild<QWidget *>(QStringLiteral("saveButton")), Qt::LeftButton);
            QTRY_COMPARE(Theme::instance().isDark(), dark);
            // Repeated until it holds, since the repaint may follow the theme change with a delay.
            // The message measures again and gives both numbers for a failure.
            QTRY_VERIFY2(legible(), qPrintable(QStringLiteral("arrow %1, mode %2 in %3")
                                                   .arg(inks().at(0))
                                                   .arg(inks().at(1))
                                                   .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            wholeprogram::screenshot(&page, QStringLiteral("local_settings"));
        }
    }

    // The page needs nothing but the home bloc, and its arrow reports through that bloc's state.
    void theTokensPageLeadsBackToTheHub()
    {
        HomeBloc home(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        Tokens page(home);
        QTest::mouseClick(page.findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_COMPARE(home.state().status, HomeStatus::settings);
    }

    // The arrow leaves without a load or a save having taken place.
    void theBackArrowLeadsToTheHub()
    {
        HomeBloc home(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        LocalSettingsBloc bloc;
        LocalSettingsScreen page(bloc, home, true, {});
        QTest::mouseClick(page.findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_COMPARE(home.state().status, HomeStatus::settings);
    }
};

MORVANTIS_TEST(SettingsHubTest)
#include "settings_hub_test.moc"
