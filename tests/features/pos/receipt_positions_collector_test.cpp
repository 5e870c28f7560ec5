#include <QTest>

#include "core/local_cache.h"
#include "features/pos/blocs/receipt_positions_collector.h"
#include "support/test_main.h"

using namespace pos;

class ReceiptPositionsCollectorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { cache().clear(); }

    void handsOverInOrderOnce()
    {
        QVERIFY(ReceiptPositionCollector::consumeReceiptPositions().isEmpty());
        ReceiptPosition first;
        first.name = QStringLiteral("Reparatur");
        ReceiptPosition second;
        second.name = QStringLiteral("Anzahlung");
        ReceiptPositionCollector::addReceiptPosition(first);
        ReceiptPositionCollector::addReceiptPosition(second);
        QCOMPARE(ReceiptPositionCollector::consumeReceiptPositions(), (QList<ReceiptPosition>{first, second}));
        QVERIFY(ReceiptPositionCollector::consumeReceiptPositions().isEmpty());
    }

    void returnedLinesGoFirst()
    {
        ReceiptPosition taken;
        taken.name = QStringLiteral("alt");
        ReceiptPosition later;
        later.name = QStringLiteral("neu");
        ReceiptPositionCollector::addReceiptPosition(later);
        ReceiptPositionCollector::returnReceiptPositions({taken});
        QCOMPARE(ReceiptPositionCollector::consumeReceiptPositions(), (QList<ReceiptPosition>{taken, later}));
    }
};

MORVANTIS_GUILESS_TEST(ReceiptPositionsCollectorTest)
#include "receipt_positions_collector_test.moc"
