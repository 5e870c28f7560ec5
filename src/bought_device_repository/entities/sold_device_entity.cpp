/*
 * Carries a sale between its JSON form, the wire entity and the model. Reading fills a
 * SoldDeviceEntity from the JSON object and fromEntity turns it into the model; writing goes back
 * through toEntity and toJson. Model and entity derive from the same data struct, so the step
 * between them copies that shared part and nothing else. The buyer and the receipt line take the
 * same route through entities of their own.
 */
#include "bought_device_repository/entities/sold_device_entity.h"

#include "bought_device_repository/entities/lenient_price.h"
#include "cash_register_repository/entities/receipt_position_entity.h"
#include "core/json/wire_lists.h"
#include "customer_repository/entities/customer_entity.h"

using wire::Json;

// The cast selects the constructor taking SoldDeviceData, so a field added to that struct is
// carried along without a change here.
SoldDevice SoldDevice::fromEntity(const SoldDeviceEntity &entity)
{
    return SoldDevice(static_cast<const SoldDeviceData &>(entity));
}

SoldDeviceEntity SoldDevice::toEntity() const
{
    return SoldDeviceEntity(static_cast<const SoldDeviceData &>(*this));
}

SoldDevice SoldDevice::copyWith(std::optional<double> newPrice) const
{
    SoldDevice copy = *this;
    // Tests whether a price was given, not whether it is nonzero: copyWith(0) sets the price to 0,
    // copyWith() keeps the old one.
    if (newPrice)
        copy.price = *newPrice;
    return copy;
}

SoldDeviceEntity SoldDeviceEntity::fromJson(const Json &json)
{
    SoldDeviceEntity entity;
    entity.soldDeviceId = wire::requireString(json, "sold_device_id");
    entity.boughtDeviceId = wire::requireString(json, "bought_device_id");
    entity.buyerCustomerNumber = wire::optionalString(json, "buyer_customer_number");
    // An absent or null price becomes 0 here and toJson then writes 0, so the difference does not
    // survive a round trip.
    entity.price = bought_device_wire::lenientPrice(json, "price");
    entity.buyer = wire::optionalObject<Customer>(
        json, "buyer", [](const Json &object) { return Customer::fromEntity(CustomerEntity::fromJson(object)); });
    entity.receiptPositionId = wire::optionalString(json, "receipt_position_id");
    entity.receiptPosition = wire::optionalObject<ReceiptPosition>(json, "receipt_position", [](const Json &object) {
        return ReceiptPosition::fromEntity(ReceiptPositionEntity::fromJson(object));
    });
    return entity;
}

Json SoldDeviceEntity::toJson() const
{
    Json json = Json::object();
    // A sale not stored yet has an empty id; the key is then left out instead of being sent as an
    // empty text.
    if (!soldDeviceId.isEmpty())
        json["sold_device_id"] = wire::toStd(soldDeviceId);
    json["bought_device_id"] = wire::toStd(boughtDeviceId);
    json["buyer_customer_number"] = wire::toJson(buyerCustomerNumber);
    json["price"] = price;
    if (buyer)
        json["buyer"] = buyer->toEntity().toJson();
    // Left out both for none and for an empty text, whereas the buyer's number above has its key
    // written in every case.
    if (receiptPositionId && !receiptPositionId->isEmpty())
        json["receipt_position_id"] = wire::toStd(*receiptPositionId);
    if (receiptPosition)
        json["receipt_position"] = receiptPosition->toEntity().toJson();
    return json;
}
