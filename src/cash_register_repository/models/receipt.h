#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/cash_movement.h"
#include "cash_register_repository/models/receipt_payment.h"
#include "cash_register_repository/models/receipt_position.h"
#include "cash_register_repository/models/receipt_tax.h"
#include "core/utils/data_backed.h"

class ReceiptEntity;

struct ReceiptData {
    QString receiptNumber; // empty until the backend assigns one
    QString cashRegisterId;
    QString transactionId;
    // As the backend reports it; the till does not interpret it.
    QString transactionState;
    // "ANNULATION" marks a cancellation receipt; every other value is a sale.
    QString receiptType;
    QString currency = QStringLiteral("EUR");
    double grossTotal = 0;
    double netTotal = 0;
    double taxTotal = 0;
    QDateTime timeStart;
    // None while the transaction is open.
    std::optional<QDateTime> timeEnd;
    QString tseSerialNumber;
    qint64 signatureCounter = 0;
    QString signatureValue;
    QString qrCodeData;
    qint64 revision = 0;
    // Read, never written: the receipt a cancellation receipt cancels.
    std::optional<QString> annulationReference;
    QList<ReceiptPayment> payments;
    QList<ReceiptTax> taxes;
    QList<ReceiptPosition> positions;
    // Cash movements booked with the receipt.
    QList<CashMovement> cashMovements;
    // Cash handed over by the customer.
    double given = 0;

    bool operator==(const ReceiptData &) const = default;
};

// One fiscal transaction of the till with its signing data, payments, taxes and lines.
class Receipt : public EntityBacked<Receipt, ReceiptData, ReceiptEntity> {
public:
    using EntityBacked::EntityBacked;

    static inline const QString annulationType = QStringLiteral("ANNULATION");

    struct Changes {
        std::optional<QList<ReceiptPayment>> payments;
        std::optional<QList<ReceiptPosition>> positions;
        std::optional<QList<ReceiptTax>> taxes;
        std::optional<double> given;
        std::optional<double> grossTotal;
        std::optional<double> netTotal;
        std::optional<double> taxTotal;
    };
    // Given values replace their fields; every other field is copied.
    Receipt copyWith(const Changes &changes) const;

    bool isAnnulation() const { return receiptType == annulationType; }

    bool operator==(const Receipt &) const = default;
};

Q_DECLARE_METATYPE(Receipt)
