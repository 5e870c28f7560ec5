// The dashboard's arithmetic (largest value, y range, labels, months, years) and its own holder.

#include <QTest>

#include "features/dashboard/blocs/dashboard_bloc.h"
#include "features/dashboard/blocs/monthly_graph_scale.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace dashboard;

using namespace MonthlyGraphScale;

namespace {

QList<MonthlyStat> stats(std::initializer_list<std::pair<int, double>> entries)
{
    QList<MonthlyStat> list;
    for (const auto &[month, value] : entries)
        list << MonthlyStat{month, value};
    return list;
}

} // namespace

class DashboardBlocsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theLargestValueSetsTheScale_data()
    {
        QTest::addColumn<QList<QList<MonthlyStat>>>("series");
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("maxY");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("labels");
        QTest::newRow("no series") << QList<QList<MonthlyStat>>{} << 10.0 << 11.0 << 20 << QList<int>{0};
        QTest::newRow("empty lists") << QList<QList<MonthlyStat>>{{}, {}} << 10.0 << 11.0 << 20 << QList<int>{0};
        QTest::newRow("all zero") << QList<QList<MonthlyStat>>{stats({{1, 0}, {2, 0}})} << 0.0 << 10.0 << 20
                                  << QList<int>{0};
        QTest::newRow("57 over two series")
            << QList<QList<MonthlyStat>>{stats({{1, 12}, {2, 40}}), stats({{5, 57}, {6, 3}})} << 57.0 << 62.7 << 20
            << QList<int>{0, 20, 40, 60};
        QTest::newRow("250") << QList<QList<MonthlyStat>>{stats({{3, 250}})} << 250.0 << 275.0 << 50
                             << QList<int>{0, 50, 100, 150, 200, 250};
        QTest::newRow("102 divides to 20") << QList<QList<MonthlyStat>>{stats({{3, 102}})} << 102.0 << 112.2 << 20
                                           << QList<int>{0, 20, 40, 60, 80, 100};
    }
    void theLargestValueSetsTheScale()
    {
        QFETCH(QList<QList<MonthlyStat>>, series);
        QFETCH(double, largest);
        QFETCH(double, maxY);
        QFETCH(int, interval);
        QFETCH(QList<int>, labels);
        QCOMPARE(getLargestNumberFromSeries(series), largest);
        QCOMPARE(MonthlyGraphScale::maxY(largest), maxY);
        QCOMPARE(MonthlyGraphScale::interval(largest), interval);
        QCOMPARE(leftLabelValues(largest), labels);
    }

    void onlyMultiplesOfTheIntervalAreLabelled()
    {
        QCOMPARE(leftTitle(0, 20), QStringLiteral("0"));
        QCOMPARE(leftTitle(19, 20), QString());
        QCOMPARE(leftTitle(60, 20), QStringLiteral("60"));
        QStringList bottom;
        for (int x = 0; x < 12; ++x)
            bottom << bottomTitle(x);
        QCOMPARE(bottom, (QStringList{QStringLiteral("Jan"),
                                      {},
                                      QStringLiteral("Mär"),
                                      {},
                                      QStringLiteral("Mai"),
                                      {},
                                      QStringLiteral("Jul"),
                                      {},
                                      QStringLiteral("Sep"),
                                      {},
                                      QStringLiteral("Nov"),
                                      {}}));
    }

    void monthsWithoutAnEntryDrawZero()
    {
        const auto points = monthlyPoints(stats({{0, 99}, {3, 7}, {3, 8}, {12, 5}, {13, 77}}));
        QCOMPARE(points[2], 7.0); // the first entry of a month counts
        QCOMPARE(points[11], 5.0);
        QCOMPARE(points[0], 0.0); // month 0 and 13 are not drawn
        QCOMPARE(points[1], 0.0);
    }

    void theEarliestOfEqualLargestValuesStays()
    {
        QCOMPARE(getLargestNumber({}), 10.0);
        QCOMPARE(getLargestNumber({-3, -1, -2}), -1.0);
        QCOMPARE(getLargestNumber({4, 9, 9}), 9.0);
    }

    void theYearsRunFromNowDownTo2023()
    {
        QCOMPARE(yearsOffered(2026), (QList<int>{2026, 2025, 2024, 2023}));
        QCOMPARE(yearsOffered(2023), QList<int>{2023});
    }

    void loadingPassesThroughLoadingToLoaded()
    {
        DashboardBloc bloc;
        StateRecorder<DashboardBloc> recorder(bloc);
        bloc.add(LoadStatisticsData{});
        QTRY_COMPARE(recorder.states.size(), 2);
        QCOMPARE(recorder.states[0].status, DashboardStatus::loading);
        QCOMPARE(recorder.states[1], DashboardState{});
        const DashboardState failed = DashboardState{}.copyWith(DashboardStatus::error, QStringLiteral("x"));
        QCOMPARE(failed.copyWith(DashboardStatus::loading).message, std::optional<QString>(QStringLiteral("x")));
    }
};

MORVANTIS_GUILESS_TEST(DashboardBlocsTest)
#include "dashboard_blocs_test.moc"
