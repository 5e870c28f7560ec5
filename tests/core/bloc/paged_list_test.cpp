#include <QTest>

#include "core/bloc/paged_list.h"
#include "support/test_main.h"

class PagedListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offsetSteppedBackOnlyPastTheTotal_data()
    {
        QTest::addColumn<std::optional<int>>("requested");
        QTest::addColumn<std::optional<int>>("previousTotal");
        QTest::addColumn<int>("expected");
        QTest::newRow("first page") << std::optional<int>() << std::optional<int>(60) << 0;
        QTest::newRow("negative") << std::optional<int>(-5) << std::optional<int>(60) << 0;
        QTest::newRow("inside") << std::optional<int>(25) << std::optional<int>(60) << 25;
        QTest::newRow("past total steps back") << std::optional<int>(50) << std::optional<int>(40) << 25;
        QTest::newRow("past total of 30") << std::optional<int>(50) << std::optional<int>(30) << 25;
        QTest::newRow("at total stays") << std::optional<int>(25) << std::optional<int>(25) << 25;
        QTest::newRow("below a page stays") << std::optional<int>(20) << std::optional<int>(10) << 20;
        QTest::newRow("no total yet") << std::optional<int>(25) << std::optional<int>() << 0;
    }
    void offsetSteppedBackOnlyPastTheTotal()
    {
        QFETCH(std::optional<int>, requested);
        QFETCH(std::optional<int>, previousTotal);
        QFETCH(int, expected);
        QCOMPARE(clampListOffset(requested, previousTotal), expected);
    }

    void onlyTheNewestRequestApplies()
    {
        LatestRequest requests;
        const auto first = requests.start();
        const auto second = requests.start();
        QVERIFY(!requests.isLatest(first));
        QVERIFY(requests.isLatest(second));
        requests.invalidate();
        QVERIFY(!requests.isLatest(second));
    }
};

MORVANTIS_GUILESS_TEST(PagedListTest)
#include "paged_list_test.moc"
