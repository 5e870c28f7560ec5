// The real program against the test backend with the demo shop: what a worker sets on this workstation
// (dark mode, signature pad number and the dashboard's worker figures in "Lokale Einstellungen"; the job
// list's sort, status and device-group filters) is what the program shows after it was ended and started
// again on the same preference store, as a second run of the program would.

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "features/jobs/blocs/job_bloc.h"
#include "features/jobs/screens/jobs_screen.h"
#include "shell/home_screen.h"
#include "shell/home_top_bar.h"
#include "support/test_main.h"

using namespace home;

using namespace Qt::StringLiterals;

namespace {

// The mean lightness (0 to 255) of what the window shows.
int shownLightness(QWidget *window)
{
    const QImage image = window->grab().toImage().scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightness();
    }
    return int(sum / (image.width() * image.height()));
}

// The subtitles of the job list's "Weitere Filter" tiles, status first.
QStringList filterTileSubtitles(QDialog *dialog)
{
    QStringList texts;
    for (const QString &tile : {u"statusFilterTile"_s, u"deviceGroupFilterTile"_s})
        texts << dialog->findChild<QWidget *>(tile)->findChild<QLabel *>(u"tileSubtitleLabel"_s)->text();
    return texts;
}

} // namespace

class WorkstationPreferencesEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    HomeScreen *showPage(HomeScreen *home, HomeStatus page)
    {
        QTest::mouseClick(sideBarButton(home, page), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return harness().morvantis()->homeSession()->home()->state().status == page; }))
            return nullptr;
        return home;
    }

    QWidget *openLocalSettings(HomeScreen *home)
    {
        if (!tapSettingsTile(home, u"Lokale Einstellungen"_s))
            return nullptr;
        QWidget *page = nullptr;
        (void)QTest::qWaitFor([&] {
            page = home->currentPage() ? home->currentPage()->findChild<QWidget *>(u"localSettingsScreen"_s) : nullptr;
            if (!page && home->currentPage() && home->currentPage()->objectName() == u"localSettingsScreen"_s)
                page = home->currentPage();
            return page && page->findChild<CustomTextField *>(u"keypadNumberField"_s);
        });
        return page;
    }

    // Opens "Weitere Filter", then the tile `tile`, ticks the first offered choice and closes both.
    bool tickFirstFilterChoice(jobs::JobsScreen *jobs, const QString &tile, const QString &choiceDialog)
    {
        QTest::mouseClick(jobs->findChild<ContainerIconButton *>(u"moreFiltersButton"_s), Qt::LeftButton);
        QDialog *more = nullptr;
        if (!QTest::qWaitFor([&] { return (more = wholeprogram::openDialogWith(u"filterMoreDialog"_s)); }))
            return false;
        QTest::mouseClick(more->findChild<QWidget *>(tile), Qt::LeftButton);
        QDialog *choices = nullptr;
        QCheckBox *first = nullptr;
        if (!QTest::qWaitFor([&] {
                choices = wholeprogram::openDialogWith(choiceDialog);
                first = choices ? choices->findChild<QCheckBox *>(u"filterCheckBox"_s) : nullptr;
                return first && first->isVisible();
            }))
            return false;
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(8, first->height() / 2));
        if (!QTest::qWaitFor([&] { return first->isChecked(); }))
            return false;
        // Closed with their frames' close buttons, as a hand does.
        QTest::mouseClick(choices->findChild<QWidget *>(choiceDialog)->findChild<QToolButton *>(u"cancelIconButton"_s),
                          Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !wholeprogram::openDialogWith(choiceDialog); }))
            return false;
        closeFilterDialog();
        return !wholeprogram::openDialogWith(u"filterMoreDialog"_s);
    }

    static void closeFilterDialog()
    {
        if (QDialog *more = wholeprogram::openDialogWith(u"filterMoreDialog"_s)) {
            QTest::mouseClick(
                more->findChild<QWidget *>(u"filterMoreDialog"_s)->findChild<QToolButton *>(u"cancelIconButton"_s),
                Qt::LeftButton);
        }
        (void)QTest::qWaitFor([] { return !wholeprogram::openDialogWith(u"filterMoreDialog"_s); });
    }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    // Set in the first run, then the program ends and starts again: with the session still stored, and
    // after the worker signed out and signs in again through the form (which empties the cache first).
    void whatTheWorkerSetIsShownAfterTheNextStart_data()
    {
        QTest::addColumn<bool>("signedOutBetween");
        QTest::newRow("session kept") << false;
        QTest::newRow("signed in again") << true;
    }
    void whatTheWorkerSetIsShownAfterTheNextStart()
    {
        QFETCH(bool, signedOutBetween);
        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->findChild<QWidget *>(u"workerSection"_s) &&
                                     home->findChild<QWidget *>(u"workerSection"_s)->isVisible(),
                                 10000);
        const int lightShown = shownLightness(&harness().view());

        QWidget *settings = openLocalSettings(home);
        QVERIFY(settings);
        auto *pad = settings->findChild<CustomTextField *>(u"keypadNumberField"_s);
        QTest::mouseClick(pad->inputWidget(), Qt::LeftButton);
        QTest::keyClick(pad->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pad->inputWidget(), u"3"_s);
        for (const QString &name : {u"darkModeSwitch"_s, u"workerStatisticsSwitch"_s}) {
            auto *box = settings->findChild<QCheckBox *>(name);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        }
        QTest::mouseClick(settings->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(Theme::instance().isDark());

        QVERIFY(showPage(home, HomeStatus::jobs));
        jobs::JobsScreen *jobs = nullptr;
        QTRY_VERIFY((jobs = qobject_cast<jobs::JobsScreen *>(home->currentPage())));
        QTest::mouseClick(jobs->findChild<ContainerIconButton *>(u"sortDateButton"_s), Qt::LeftButton);
        QTRY_COMPARE(jobs->bloc().state().sortDateMode, 1);
        QVERIFY(tickFirstFilterChoice(jobs, u"statusFilterTile"_s, u"filterStatusDialog"_s));
        QVERIFY(tickFirstFilterChoice(jobs, u"deviceGroupFilterTile"_s, u"filterDeviceGroupDialog"_s));
        const QList<int> statuses = jobs->bloc().state().selectedStatus;
        const QStringList groups = jobs->bloc().state().selectedDeviceGroups;
        QCOMPARE(statuses.size(), 1);
        QCOMPARE(groups.size(), 1);

        if (signedOutBetween) {
            QAction *logout = home->topBar()->findChild<QAction *>(u"logoutAction"_s);
            QVERIFY(logout);
            logout->trigger();
            QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        }
        harness().end();

        // A second run of the program: a new process has an empty cache and the program's own theme.
        cache() = QVariantMap();
        Theme::instance().reset();
        Theme::instance().applyTo(qApp);
        harness().start({1400, 900});
        // Dark from the first screen on, before a session or a shop is loaded.
        QVERIFY(Theme::instance().isDark());
        if (signedOutBetween) {
            QTRY_COMPARE(harness().screen(), RootScreen::welcome);
            QVERIFY(Theme::instance().isDark());
            harness().signInThroughForm(m_demo.email, m_demo.password);
        }
        QTRY_COMPARE_WITH_TIMEOUT(harness().screen(), RootScreen::home, 10000);
        home = homeScreen();
        QVERIFY(home);

        // The whole program is dark, not only the switch.
        QTRY_VERIFY(Theme::instance().isDark());
        QTRY_VERIFY2(shownLightness(&harness().view()) < lightShown / 2,
                     qPrintable(QString::number(shownLightness(&harness().view()))));
        // The dashboard's figures come without the workers' ones.
        QTRY_VERIFY_WITH_TIMEOUT(home->findChild<QWidget *>(u"figureCards"_s) &&
                                     home->findChild<QWidget *>(u"figureCards"_s)->isVisible(),
                                 10000);
        QVERIFY(!home->findChild<QWidget *>(u"workerSection"_s)->isVisible());

        QVERIFY(showPage(home, HomeStatus::jobs));
        QTRY_VERIFY((jobs = qobject_cast<jobs::JobsScreen *>(home->currentPage())));
        QCOMPARE(jobs->findChild<ContainerIconButton *>(u"sortDateButton"_s)->label(), u"↓"_s);
        QTest::mouseClick(jobs->findChild<ContainerIconButton *>(u"moreFiltersButton"_s), Qt::LeftButton);
        QDialog *more = nullptr;
        QTRY_VERIFY((more = wholeprogram::openDialogWith(u"filterMoreDialog"_s)));
        QCOMPARE(filterTileSubtitles(more), (QStringList{u"1 ausgewählt"_s, u"1 ausgewählt"_s}));
        QCOMPARE(jobs->bloc().state().selectedStatus, statuses);
        QCOMPARE(jobs->bloc().state().selectedDeviceGroups, groups);
        closeFilterDialog();
        QVERIFY(!wholeprogram::openDialogWith(u"filterMoreDialog"_s));

        settings = openLocalSettings(home);
        QVERIFY(settings);
        QCOMPARE(settings->findChild<CustomTextField *>(u"keypadNumberField"_s)->text(), u"3"_s);
        QVERIFY(settings->findChild<QCheckBox *>(u"darkModeSwitch"_s)->isChecked());
        QVERIFY(!settings->findChild<QCheckBox *>(u"workerStatisticsSwitch"_s)->isChecked());
    }
};

MORVANTIS_TEST(WorkstationPreferencesEndToEndTest)
#include "workstation_preferences_end_to_end_test.moc"
