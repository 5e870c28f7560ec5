// The dashboard page on real holders over in-memory repositories: what shows for which user and
// which statistics, the year picker, the graphs and the menu on narrow screens.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "components/display_elements.h"
#include "components/theme.h"
#include "core/local_cache.h"
#include "core/modules/module_loader.h"
#include "dashboard_fixture.h"
#include "features/dashboard/screens/dashboard.h"
#include "features/dashboard/screens/monthly_chart.h"
#include "features/dashboard/screens/monthly_graph.h"
#include "features/dashboard/screens/user_stats_card.h"
#include "support/legibility.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace dashboard;
using namespace home;
using namespace store;

namespace {

const QDateTime morningIn2026(QDate(2026, 5, 12), QTime(9, 30));

QStringList cardTitles(QWidget &page)
{
    QStringList titles;
    for (const char *name : {"manufacturerCard", "errorCard", "zipCard"}) {
        auto *card = page.findChild<StatisticsCard *>(QString::fromLatin1(name));
        titles << (card ? card->findChild<QLabel *>(QStringLiteral("titleLabel"))->text() : QStringLiteral("<none>"));
    }
    return titles;
}

} // namespace

class DashboardScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DashboardFixture> m_fixture;
    std::unique_ptr<Dashboard> m_page;

    Dashboard &open(bool withDocument = true)
    {
        if (!m_fixture->load(withDocument))
            qFatal("the holders did not load");
        m_page = std::make_unique<Dashboard>(*m_fixture->myUser, *m_fixture->store, *m_fixture->home,
                                             *m_fixture->dashboard, [] { return morningIn2026; });
        m_page->resize(1200, 900);
        m_page->show();
        // The figures are drawn a turn after the shop's state arrives, as a user sees them.
        if (withDocument && !QTest::qWaitFor([this] {
                return !m_page->findChild<QWidget *>(QStringLiteral("statisticsSection"))->isHidden();
            }))
            qFatal("the statistics did not show");
        return *m_page;
    }

    QList<UserStatsCard *> workerCards() { return m_page->findChildren<UserStatsCard *>(); }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        Theme::instance().reset();
        m_fixture = std::make_unique<DashboardFixture>();
    }

    void cleanup()
    {
        m_page.reset();
        m_fixture.reset();
    }

    void withoutStatisticsOnlyTheGreetingShows()
    {
        Dashboard &page = open(false);
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("greetingLabel"))->text(),
                 QStringLiteral("Guten Morgen Lena 🥐"));
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("statisticsSection"))->isHidden());
        // Nothing to draw yet: the charts module is not asked for.
        QVERIFY(!page.findChild<QWidget *>(QStringLiteral("chartView")));
    }

    void emptyStatisticsSayWhyAndShowFlatGraphs()
    {
        Dashboard &page = open();
        QCOMPARE(cardTitles(page),
                 (QStringList{QStringLiteral("Noch keine Reparaturen"), QStringLiteral("Noch keine Fehlerbilder"),
                              QStringLiteral("Noch keine Postleitzahlen")}));
        QVERIFY(workerCards().isEmpty());
        for (const char *name : {"customerGraph", "jobGraph"}) {
            auto *graph = page.findChild<MonthlyGraph *>(QString::fromLatin1(name));
            QVERIFY(graph->findChild<QWidget *>(QStringLiteral("chartView")));
            QCOMPARE(graph->maxY(), 11.0);
            QCOMPARE(graph->leftAxisLabels(), QStringList{QStringLiteral("0")});
            for (const QPointF &point : graph->linePoints(0))
                QCOMPARE(point.y(), 0.0);
            QCOMPARE(graph->linePoints(0).size(), 12);
        }
        QVERIFY(isModuleLoaded(chartsModuleName));
    }

    void figureCardsNameTheFirstEntries()
    {
        m_fixture->statistics->document = demoDocument();
        m_fixture->statistics->document.mostCommonZips = {{QString(), 3}};
        Dashboard &page = open();
        QCOMPARE(cardTitles(page), (QStringList{QStringLiteral("Apple"), QStringLiteral("Displaybruch"), QString()}));
        auto *card = page.findChild<StatisticsCard *>(QStringLiteral("zipCard"));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("helpIcon"))->toolTip(),
                 QStringLiteral("Die insgesamt am häufigsten\nvorkommende Postleitzahl"));
    }

    void workerCardsNeedAnAdministratorWhoWantsThem_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QVariant>("wanted");
        QTest::addColumn<int>("cards");
        QTest::newRow("admin, preference unset") << true << QVariant() << 3;
        QTest::newRow("admin who wants them") << true << QVariant(true) << 3;
        QTest::newRow("admin who does not") << true << QVariant(false) << 0;
        QTest::newRow("worker, preference unset") << false << QVariant() << 0;
        QTest::newRow("worker who wants them") << false << QVariant(true) << 0;
    }
    void workerCardsNeedAnAdministratorWhoWantsThem()
    {
        QFETCH(bool, admin);
        QFETCH(QVariant, wanted);
        QFETCH(int, cards);
        if (wanted.isValid())
            cache().insert(CacheKey::showWorkerStatistics, wanted);
        m_fixture->users->currentUser.admin = admin;
        m_fixture->statistics->document = demoDocument();
        open();
        QCOMPARE(workerCards().size(), cards);
        QCOMPARE(m_page->findChild<QWidget *>(QStringLiteral("workerSection"))->isHidden(), cards == 0);
    }

    void theRankingStartsWithTheMostRepairs()
    {
        m_fixture->statistics->document = demoDocument();
        open();
        const QList<UserStatsCard *> cards = workerCards();
        QCOMPARE(cards.first()->findChild<QLabel *>(QStringLiteral("firstNameLabel"))->text(), QStringLiteral("Jonas"));
        QCOMPARE(cards.first()->findChild<QLabel *>(QStringLiteral("repairsLabel"))->text(),
                 QStringLiteral("Reparaturen 2026: 214"));
        QCOMPARE(cards.first()->findChild<RankingAvatar *>()->initials(), QStringLiteral("JK"));
    }

    void reducedColourGreysTheCardsAndDropsTheEmoji()
    {
        m_fixture->shops->currentStore.shopDetails->reducedColor = true;
        m_fixture->statistics->document = demoDocument();
        Dashboard &page = open();
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("greetingLabel"))->text(),
                 QStringLiteral("Guten Morgen Lena"));
        const QImage card = page.findChild<StatisticsCard *>(QStringLiteral("errorCard"))->grab().toImage();
        const QColor middle = card.pixelColor(card.width() / 2, 10);
        QCOMPARE(middle.red(), middle.green());
        QCOMPARE(middle.green(), middle.blue());
    }

    void theYearPickerOffersThisYearDownTo2023()
    {
        Dashboard &page = open();
        auto *picker = page.findChild<QComboBox *>(QStringLiteral("yearComboBox"));
        QStringList years;
        for (int i = 0; i < picker->count(); ++i)
            years << picker->itemText(i);
        QCOMPARE(years, (QStringList{QStringLiteral("2026"), QStringLiteral("2025"), QStringLiteral("2024"),
                                     QStringLiteral("2023")}));
        QCOMPARE(picker->currentText(), QStringLiteral("2026"));

        Q_EMIT picker->activated(2);
        QTRY_COMPARE(m_fixture->store->state().statisticsYear, std::optional<int>(2024));
        QCOMPARE(m_fixture->statistics->askedYears.last(), std::optional<int>(2024));
        QTRY_COMPARE(picker->currentText(), QStringLiteral("2024"));
    }

    // The figures of 2026 stay when 2024 cannot be loaded: the picker and the worker cards go on
    // naming 2026, never the year that failed.
    void aFailedYearChangeKeepsNamingTheYearShown()
    {
        m_fixture->statistics->document = demoDocument();
        m_fixture->statistics->failingYears = {2024};
        Dashboard &page = open();
        auto *picker = page.findChild<QComboBox *>(QStringLiteral("yearComboBox"));
        QCOMPARE(picker->currentText(), QStringLiteral("2026"));

        Q_EMIT picker->activated(2);
        QTRY_COMPARE(m_fixture->store->state().status, StoreStatus::failure);
        QCOMPARE(m_fixture->statistics->askedYears.last(), std::optional<int>(2024));
        QCOMPARE(picker->currentText(), QStringLiteral("2026"));
        for (UserStatsCard *card : workerCards())
            QVERIFY(
                card->findChild<QLabel *>(QStringLiteral("repairsLabel"))->text().startsWith(u"Reparaturen 2026: "));
        QCOMPARE(workerCards().first()->findChild<QLabel *>(QStringLiteral("repairsLabel"))->text(),
                 QStringLiteral("Reparaturen 2026: 214"));
    }

    // With the picker at the window's lower edge its list opens upwards, inside the window.
    void theYearListOpensInsideTheWindow()
    {
        m_fixture->statistics->document = demoDocument();
        Dashboard &page = open();
        auto *picker = page.findChild<QComboBox *>(QStringLiteral("yearComboBox"));
        auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("dashboardScroll"));
        page.resize(1000, 520);
        runUntilIdle();
        const int pickerBottom = picker->mapTo(scroll->widget(), QPoint(0, picker->height())).y();
        scroll->verticalScrollBar()->setValue(pickerBottom - scroll->viewport()->height() + 4);
        runUntilIdle();
        const QRect frame(page.mapToGlobal(QPoint(0, 0)), page.size());
        QVERIFY(frame.contains(picker->mapToGlobal(picker->rect().bottomLeft())));

        picker->showPopup();
        QWidget *list = picker->view()->window();
        QTRY_VERIFY(list->isVisible());
        QVERIFY2(frame.contains(list->geometry()),
                 qPrintable(QStringLiteral("list %1,%2 %3x%4 outside the window %5,%6 %7x%8")
                                .arg(list->x())
                                .arg(list->y())
                                .arg(list->width())
                                .arg(list->height())
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
        picker->hidePopup();
    }

    void theJobGraphHasALegendAndMoreRoom()
    {
        m_fixture->statistics->document = demoDocument();
        Dashboard &page = open();
        auto *customers = page.findChild<MonthlyGraph *>(QStringLiteral("customerGraph"));
        auto *jobs = page.findChild<MonthlyGraph *>(QStringLiteral("jobGraph"));
        QVERIFY(!customers->hasLegend());
        QVERIFY(jobs->hasLegend());
        QCOMPARE(jobs->height() - customers->height(), 40);
        QCOMPARE(customers->leftAxisLabels(),
                 (QStringList{QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("60")}));
        QCOMPARE(jobs->interval(), 30);
        QCOMPARE(jobs->bottomAxisLabels(),
                 (QStringList{QStringLiteral("Jan"), QStringLiteral("Mär"), QStringLiteral("Mai"),
                              QStringLiteral("Jul"), QStringLiteral("Sep"), QStringLiteral("Nov")}));
        QCOMPARE(jobs->tooltipText(11), QStringLiteral("150\nNeue Aufträge\n\n122\nDurchgeführte Aufträge"));
    }

    // The shop's state changes often while the figures stay: the cards and graphs are built again only
    // for new figures or colours, once however many changes came in one turn.
    void theFiguresAreDrawnAgainOnlyWhenTheyChange()
    {
        m_fixture->statistics->document = demoDocument();
        Dashboard &page = open();
        auto *customers = page.findChild<MonthlyGraph *>(QStringLiteral("customerGraph"));
        const auto card = [&page] {
            return QPointer<StatisticsCard>(page.findChild<StatisticsCard *>(QStringLiteral("manufacturerCard")));
        };
        const QPointer<StatisticsCard> first = card();
        QVERIFY(first);

        m_fixture->store->add(SetMobileMode{.mobileMode = true});
        m_fixture->store->add(SetMobileMode{.mobileMode = false});
        m_fixture->store->add(LoadStoreStatistics{});
        QTRY_COMPARE(m_fixture->store->state().status, StoreStatus::success);
        runUntilIdle();
        QVERIFY2(first, "the same figures were drawn again");

        StatisticDocument more = demoDocument();
        more.mostCommonManufacturers.first().manufacturer = QStringLiteral("Samsung");
        m_fixture->statistics->document = more;
        m_fixture->store->add(LoadStoreStatistics{});
        QTRY_COMPARE(cardTitles(page).first(), QStringLiteral("Samsung"));
        runUntilIdle();
        QVERIFY(!first);

        const QPointer<StatisticsCard> second = card();
        const QStringList labels = customers->leftAxisLabels();
        Theme::instance().setDarkMode(true);
        runUntilIdle();
        QVERIFY2(!second, "new colours draw the cards again");
        QVERIFY(card());
        QCOMPARE(customers->leftAxisLabels(), labels);
    }

    void onNarrowScreensTheMenuLeadsToTheSettings()
    {
        Dashboard &page = open();
        auto *menu = page.findChild<QToolButton *>(QStringLiteral("menuButton"));
        QVERIFY(menu->isHidden());
        m_fixture->store->add(SetMobileMode{.mobileMode = true});
        QTRY_VERIFY(!menu->isHidden());
        menu->click();
        QTRY_COMPARE(m_fixture->home->state().status, HomeStatus::settings);
    }

    // The year picker, with a size of its own, draws its arrow as every other combo box of the program
    // does. Runs last: it styles the whole test application as the program does.
    void theYearPickerHasTheArrowOfEveryComboBox()
    {
        Theme::instance().applyTo(qApp);
        m_fixture->statistics->document = demoDocument();
        Dashboard &page = open();
        auto *picker = page.findChild<QComboBox *>(QStringLiteral("yearComboBox"));
        QComboBox plain;
        plain.addItems({QStringLiteral("19,00 %"), QStringLiteral("7,00 %")});
        plain.resize(200, plain.sizeHint().height());
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        // The drawing at the box's right end, cut to what stands out from the box's fill.
        const auto arrow = [](QComboBox *box) {
            const QImage shown = box->grab().toImage();
            const qreal ratio = shown.devicePixelRatio();
            const QRect end = QRect(QPoint(box->width() - 34, 4), QPoint(box->width() - 6, box->height() - 5));
            const QColor fill = groundColour(shown, end);
            QRect drawn;
            for (int y = int(end.top() * ratio); y <= int(end.bottom() * ratio); ++y) {
                for (int x = int(end.left() * ratio); x <= int(end.right() * ratio); ++x) {
                    if (contrastRatio(shown.pixelColor(x, y), fill) > 1.2)
                        drawn |= QRect(x, y, 1, 1);
                }
            }
            return shown.copy(drawn).convertToFormat(QImage::Format_ARGB32);
        };
        const QImage own = arrow(picker);
        QVERIFY(!own.isNull());
        QCOMPARE(arrow(&plain), own);
    }
};

MORVANTIS_TEST(DashboardScreenTest)
#include "dashboard_screen_test.moc"
