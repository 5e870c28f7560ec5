#pragma once

#include <optional>

#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/receipt_position.h"
#include "customer_repository/models/customer.h"

class SoldDeviceEntity;

struct SoldDeviceData {
    QString soldDeviceId; // empty for a sale not stored yet
    QString boughtDeviceId;
    std::optional<QString> buyerCustomerNumber;
    double price = 0;
    std::optional<Customer> buyer;
    // The receipt line of a till sale.
    std::optional<QString> receiptPositionId;
    std::optional<ReceiptPosition> receiptPosition;

    bool operator==(const SoldDeviceData &) const = default;
};

// The resale of a bought device, by the sale screen or through a till receipt line.
class SoldDevice : public SoldDeviceData {
public:
    SoldDevice() = default;
    explicit SoldDevice(SoldDeviceData data)
        : SoldDeviceData(std::move(data))
    {
    }

    static SoldDevice fromEntity(const SoldDeviceEntity &entity);
    SoldDeviceEntity toEntity() const;

    SoldDevice copyWith(std::optional<double> price = std::nullopt) const;

    bool operator==(const SoldDevice &) const = default;
};

Q_DECLARE_METATYPE(SoldDevice)
