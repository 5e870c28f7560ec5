#pragma once

#include <QString>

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
class ReceiptTax : public ReceiptTaxData {
public:
    ReceiptTax() = default;
    explicit ReceiptTax(ReceiptTaxData data)
        : ReceiptTaxData(std::move(data))
    {
    }

    static ReceiptTax fromEntity(const ReceiptTaxEntity &entity);
    ReceiptTaxEntity toEntity() const;

    bool operator==(const ReceiptTax &) const = default;
};
