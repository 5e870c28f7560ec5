#pragma once

#include <QList>

#include "cash_register_repository/models/receipt_position.h"

namespace pos {

// The hand-over of receipt lines to the next till that signs in, kept in the global cache under
// "receipt_positions" (lost when the program ends).
class ReceiptPositionCollector {
public:
    static inline const QString cacheKey = QStringLiteral("receipt_positions");

    static void addReceiptPosition(const ReceiptPosition &position);
    // The handed-over lines in order of hand-over; leaves an empty list behind.
    static QList<ReceiptPosition> consumeReceiptPositions();
    // Puts lines a failed sign-in had taken back in front of any handed over since, so that none is lost.
    static void returnReceiptPositions(const QList<ReceiptPosition> &positions);
};

} // namespace pos
