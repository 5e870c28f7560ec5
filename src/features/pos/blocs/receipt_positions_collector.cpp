#include "features/pos/blocs/receipt_positions_collector.h"

#include <QVariant>

#include "core/local_cache.h"

namespace pos {

namespace {

QList<ReceiptPosition> collectorList()
{
    return cache().value(ReceiptPositionCollector::cacheKey).value<QList<ReceiptPosition>>();
}

} // namespace

void ReceiptPositionCollector::addReceiptPosition(const ReceiptPosition &position)
{
    QList<ReceiptPosition> positions = collectorList();
    positions.append(position);
    cache().insert(cacheKey, QVariant::fromValue(positions));
}

QList<ReceiptPosition> ReceiptPositionCollector::consumeReceiptPositions()
{
    const QList<ReceiptPosition> positions = collectorList();
    cache().insert(cacheKey, QVariant::fromValue(QList<ReceiptPosition>()));
    return positions;
}

void ReceiptPositionCollector::returnReceiptPositions(const QList<ReceiptPosition> &positions)
{
    if (positions.isEmpty())
        return;
    cache().insert(cacheKey, QVariant::fromValue(positions + collectorList()));
}

} // namespace pos
