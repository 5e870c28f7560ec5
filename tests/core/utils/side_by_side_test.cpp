#include <QTest>

#include "core/utils/side_by_side.h"
#include "support/test_main.h"

using Places = QList<SideBySidePlace>;
using Spans = QList<SideBySideSpan>;

class SideBySideTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void places_data()
    {
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<Places>("places");
        QTest::newRow("nothing") << Spans{} << Places{};
        QTest::newRow("one span fills its day") << Spans{{0, 8, 9}} << Places{{0, 1}};
        QTest::newRow("touching spans do not overlap") << Spans{{0, 8, 9}, {0, 9, 10}} << Places{{0, 1}, {0, 1}};
        QTest::newRow("two overlapping share the width") << Spans{{0, 8, 10}, {0, 9, 11}} << Places{{0, 2}, {1, 2}};
        // The third starts after the first ended: it takes the first column again, the cluster stays
        // two wide because the second still runs.
        QTest::newRow("a freed column is taken again")
            << Spans{{0, 8, 10}, {0, 9, 12}, {0, 10, 11}} << Places{{0, 2}, {1, 2}, {0, 2}};
        QTest::newRow("a chain of overlaps is one cluster")
            << Spans{{0, 8, 10}, {0, 9, 11}, {0, 10.5, 12}, {0, 13, 14}} << Places{{0, 2}, {1, 2}, {0, 2}, {0, 1}};
        QTest::newRow("three at once need three columns")
            << Spans{{0, 8, 12}, {0, 9, 12}, {0, 10, 12}} << Places{{0, 3}, {1, 3}, {2, 3}};
        QTest::newRow("another day starts a new cluster") << Spans{{0, 8, 12}, {1, 9, 10}} << Places{{0, 1}, {0, 1}};
    }
    void places()
    {
        QFETCH(Spans, spans);
        QFETCH(Places, places);
        QCOMPARE(placeSideBySide(spans), places);
    }
};

MORVANTIS_GUILESS_TEST(SideBySideTest)
#include "side_by_side_test.moc"
