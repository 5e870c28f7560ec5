#pragma once

// Inline for the reason given in sold_device.h. Include only from .cpp files: it pulls in the JSON
// library.

#include <memory>

#include "bought_device_repository/models/sold_device.h"
#include "core/json/wire.h"

class SoldDeviceEntity : public SoldDeviceData {
public:
    SoldDeviceEntity() = default;
    explicit SoldDeviceEntity(SoldDeviceData data)
        : SoldDeviceData(std::move(data))
    {
    }

    // Throws wire::ReadError, also for a buyer or receipt line that cannot be read.
    static inline SoldDeviceEntity fromJson(const nlohmann::ordered_json &json);
    inline nlohmann::ordered_json toJson() const;

    bool operator==(const SoldDeviceEntity &) const = default;
};

// The bodies below read and write the receipt line, whose own bodies read and write this record: each
// of the two headers declares its entity first and defines its bodies after including the other.
#include "bought_device_repository/entities/lenient_price.h"
#include "cash_register_repository/entities/receipt_position_entity.h"
#include "core/json/wire_lists.h"
#include "customer_repository/entities/customer_entity.h"

inline SoldDevice SoldDevice::fromEntity(const SoldDeviceEntity &entity)
{
    return SoldDevice(static_cast<const SoldDeviceData &>(entity));
}

inline SoldDeviceEntity SoldDevice::toEntity() const
{
    return SoldDeviceEntity(static_cast<const SoldDeviceData &>(*this));
}

inline SoldDeviceEntity SoldDeviceEntity::fromJson(const nlohmann::ordered_json &json)
{
    SoldDeviceEntity entity;
    entity.soldDeviceId = wire::requireString(json, "sold_device_id");
    entity.boughtDeviceId = wire::requireString(json, "bought_device_id");
    entity.buyerCustomerNumber = wire::optionalString(json, "buyer_customer_number");
    entity.price = bought_device_wire::lenientPrice(json, "price");
    entity.buyer = wire::optionalObject<Customer>(
        json, "buyer", [](const wire::Json &object) { return Customer::fromEntity(CustomerEntity::fromJson(object)); });
    entity.receiptPositionId = wire::optionalString(json, "receipt_position_id");
    const std::optional<ReceiptPosition> line =
        wire::optionalObject<ReceiptPosition>(json, "receipt_position", [](const wire::Json &object) {
            return ReceiptPosition::fromEntity(ReceiptPositionEntity::fromJson(object));
        });
    if (line)
        entity.receiptPosition = std::make_shared<const ReceiptPosition>(*line);
    return entity;
}

inline nlohmann::ordered_json SoldDeviceEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    if (!soldDeviceId.isEmpty())
        json["sold_device_id"] = wire::toStd(soldDeviceId);
    json["bought_device_id"] = wire::toStd(boughtDeviceId);
    json["buyer_customer_number"] = wire::toJson(buyerCustomerNumber);
    json["price"] = price;
    if (buyer)
        json["buyer"] = buyer->toEntity().toJson();
    if (receiptPositionId && !receiptPositionId->isEmpty())
        json["receipt_position_id"] = wire::toStd(*receiptPositionId);
    if (receiptPosition)
        json["receipt_position"] = receiptPosition->toEntity().toJson();
    return json;
}
