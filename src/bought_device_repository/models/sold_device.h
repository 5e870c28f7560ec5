#pragma once

// A sale and the till's receipt line nest each other, and the part package reads receipt lines too
// (a serial-numbered piece names the line that sold it). So the sale, like the line, is defined
// inline and used from headers: each library compiles what it reads, and none has to link another
// in a circle.

#include <memory>
#include <optional>

#include <QMetaType>
#include <QString>

#include "customer_repository/models/customer.h"

class SoldDeviceEntity;
struct ReceiptPosition;

struct SoldDeviceData {
    QString soldDeviceId; // empty for a sale not stored yet
    QString boughtDeviceId;
    std::optional<QString> buyerCustomerNumber;
    double price = 0;
    std::optional<Customer> buyer;
    // The receipt line of a till sale. The line holds its sale, so the sale holds the line behind a
    // pointer; the line is immutable and compared by value.
    std::optional<QString> receiptPositionId;
    std::shared_ptr<const ReceiptPosition> receiptPosition;

    // Defined with the receipt line, which it compares (receipt_position.h).
    inline bool operator==(const SoldDeviceData &other) const;
};

// The resale of a bought device, by the sale screen or through a till receipt line.
class SoldDevice : public SoldDeviceData {
public:
    SoldDevice() = default;
    explicit SoldDevice(SoldDeviceData data)
        : SoldDeviceData(std::move(data))
    {
    }

    // Defined with the entity (sold_device_entity.h).
    static inline SoldDevice fromEntity(const SoldDeviceEntity &entity);
    inline SoldDeviceEntity toEntity() const;

    SoldDevice copyWith(std::optional<double> newPrice = std::nullopt) const
    {
        SoldDevice copy = *this;
        if (newPrice)
            copy.price = *newPrice;
        return copy;
    }

    bool operator==(const SoldDevice &) const = default;
};

Q_DECLARE_METATYPE(SoldDevice)

// Completes the comparison above; included last because the line holds a whole SoldDevice.
#include "cash_register_repository/models/receipt_position.h"
