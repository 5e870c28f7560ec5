#pragma once

#include <QString>

#include "core/utils/data_backed.h"

class ReceiptTaxEntity;

struct ReceiptTaxData {
    QString receiptTaxId; // empty until the backend assigns one
    QString receiptNumber;
    double taxRate = 0; // percent
    double netAmount = 0;
    double taxAmount = 0;
    double grossAmount = 0;

    bool operator==(const ReceiptTaxData &) const = default;
};

// One tax-rate line of a receipt.
class ReceiptTax : public EntityBacked<ReceiptTax, ReceiptTaxData, ReceiptTaxEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const ReceiptTax &) const = default;
};
