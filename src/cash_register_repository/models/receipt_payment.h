#pragma once

#include <optional>

#include <QString>

#include "core/utils/data_backed.h"

class ReceiptPaymentEntity;

struct ReceiptPaymentData {
    QString receiptPaymentId; // empty until the backend assigns one
    QString receiptNumber;
    // "CASH" for cash, "NON_CASH" for a card payment.
    QString paymentType;
    double amount = 0;
    std::optional<QString> reference;

    bool operator==(const ReceiptPaymentData &) const = default;
};

// One payment of a receipt.
class ReceiptPayment : public EntityBacked<ReceiptPayment, ReceiptPaymentData, ReceiptPaymentEntity> {
public:
    using EntityBacked::EntityBacked;

    static inline const QString cash = QStringLiteral("CASH");
    static inline const QString nonCash = QStringLiteral("NON_CASH");

    bool operator==(const ReceiptPayment &) const = default;
};
