#pragma once

#include <optional>

#include <QString>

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
class ReceiptPayment : public ReceiptPaymentData {
public:
    ReceiptPayment() = default;
    explicit ReceiptPayment(ReceiptPaymentData data)
        : ReceiptPaymentData(std::move(data))
    {
    }

    static inline const QString cash = QStringLiteral("CASH");
    static inline const QString nonCash = QStringLiteral("NON_CASH");

    static ReceiptPayment fromEntity(const ReceiptPaymentEntity &entity);
    ReceiptPaymentEntity toEntity() const;

    bool operator==(const ReceiptPayment &) const = default;
};
