/*
 * Converts receipt lines and device sales between JSON, entity and model. The two kinds nest in
 * each other: a line's sold_device is read by SoldDeviceEntity, whose receipt_position is again
 * read by ReceiptPositionEntity, so both types are declared before the functions of either are
 * defined. Reading goes from JSON to an entity and through fromEntity to the model; writing goes
 * back through toEntity and toJson. The nesting ends at a line without a sale or a sale without a
 * line.
 */
#pragma once

// Inline for the reason given in receipt_position.h, and like there the receipt line and the sale of
// a bought device it may carry are read and written together here. Include only from .cpp files: it
// pulls in the JSON library.

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "cash_register_repository/models/receipt_position.h"
#include "core/json/wire.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_price.h"
#include "core/utils/data_backed.h"
#include "customer_repository/entities/customer_entity.h"
#include "part_repository/entities/individual_part_entity.h"

// The wire form of a receipt line. Its list already holds models, as every list inside the till's
// entities does. A line read from the wire has no catalogue part.
struct ReceiptPositionEntity {
    // Empty on a line that has no id yet. The order of the members from here on matters, because
    // ReceiptPosition::toEntity fills them by position.
    QString receiptPositionId;
    QString receiptNumber;
    double quantity = 0;
    QString name;
    double unitPrice = 0;
    // Carried as sent; it is not derived from quantity and unitPrice here.
    double totalPrice = 0;
    double taxRate = 0;
    std::optional<QString> reference;
    // None when the wire names no domain. A domain text that is not known is an error and does not
    // read as none.
    std::optional<ReferenceDomain> referenceDomain;
    std::optional<SoldDevice> soldDevice;
    QList<IndividualPart> individualParts;

    bool operator==(const ReceiptPositionEntity &) const = default;

    static inline ReceiptPositionEntity fromJson(const nlohmann::ordered_json &json);
    inline nlohmann::ordered_json toJson() const;
};

class SoldDeviceEntity : public DataBacked<SoldDeviceData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError, also for a buyer or receipt line that cannot be read.
    static inline SoldDeviceEntity fromJson(const nlohmann::ordered_json &json);
    inline nlohmann::ordered_json toJson() const;

    bool operator==(const SoldDeviceEntity &) const = default;
};

// Only the two ids are read with requireString; a sale without a buyer or a receipt line is
// complete.
inline SoldDeviceEntity SoldDeviceEntity::fromJson(const nlohmann::ordered_json &json)
{
    SoldDeviceEntity entity;
    entity.soldDeviceId = wire::requireString(json, "sold_device_id");
    entity.boughtDeviceId = wire::requireString(json, "bought_device_id");
    entity.buyerCustomerNumber = wire::optionalString(json, "buyer_customer_number");
    entity.price = wire::lenientPrice(json, "price");
    entity.buyer = wire::optionalObject<Customer>(
        json, "buyer", [](const wire::Json &object) { return Customer::fromEntity(CustomerEntity::fromJson(object)); });
    entity.receiptPositionId = wire::optionalString(json, "receipt_position_id");
    // The line is read by value first and then moved behind a shared pointer to const. A line can
    // hold a sale by value, so the sale can hold its line only through a pointer; otherwise each
    // type would have to contain the other. Without a line the pointer stays null, which toJson
    // tests for.
    const std::optional<ReceiptPosition> line =
        wire::optionalObject<ReceiptPosition>(json, "receipt_position", [](const wire::Json &object) {
            return ReceiptPosition::fromEntity(ReceiptPositionEntity::fromJson(object));
        });
    if (line)
        entity.receiptPosition = std::make_shared<const ReceiptPosition>(*line);
    return entity;
}

// Keys come out in the order of the assignments, as ordered_json keeps insertion order.
inline nlohmann::ordered_json SoldDeviceEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    // A new sale has no id yet, so the key is left out, although fromJson requires it.
    if (!soldDeviceId.isEmpty())
        json["sold_device_id"] = wire::toStd(soldDeviceId);
    json["bought_device_id"] = wire::toStd(boughtDeviceId);
    // Written in every case, while the buyer object itself appears only when there is one.
    json["buyer_customer_number"] = wire::toJson(buyerCustomerNumber);
    json["price"] = price;
    if (buyer)
        json["buyer"] = buyer->toEntity().toJson();
    // An id that is unset and one that is set but empty are treated alike: the key is left out.
    if (receiptPositionId && !receiptPositionId->isEmpty())
        json["receipt_position_id"] = wire::toStd(*receiptPositionId);
    if (receiptPosition)
        json["receipt_position"] = receiptPosition->toEntity().toJson();
    return json;
}

inline ReceiptPositionEntity ReceiptPositionEntity::fromJson(const nlohmann::ordered_json &json)
{
    ReceiptPositionEntity entity;
    entity.receiptPositionId = wire::requireString(json, "receipt_position_id");
    entity.receiptNumber = wire::requireString(json, "receipt_number");
    entity.quantity = wire::requireDouble(json, "quantity");
    entity.name = wire::requireString(json, "name");
    entity.unitPrice = wire::requireDouble(json, "unit_price");
    entity.totalPrice = wire::requireDouble(json, "total_price");
    entity.taxRate = wire::requireDouble(json, "tax_rate");
    entity.reference = wire::optionalString(json, "reference");
    // The text is turned into the enum at once, so that a new domain on the wire stops the reading
    // here and is not silently lost at the next write.
    if (const std::optional<QString> domain = wire::optionalString(json, "reference_domain")) {
        entity.referenceDomain = referenceDomainFromWireText(*domain);
        if (!entity.referenceDomain)
            throw wire::ReadError("key \"reference_domain\": unknown domain " + domain->toStdString());
    }
    // The sale keeps the price it was sent with, even where it differs from the line's unit_price;
    // the two are brought together only on writing.
    entity.soldDevice = wire::optionalObject<SoldDevice>(json, "sold_device", [](const wire::Json &object) {
        return SoldDevice::fromEntity(SoldDeviceEntity::fromJson(object));
    });
    entity.individualParts = wire::objectListOr<IndividualPart>(json, "individual_parts", [](const wire::Json &item) {
        return IndividualPart::fromEntity(IndividualPartEntity::fromJson(item));
    });
    return entity;
}

// Empty ids are left out, so the JSON of a new line cannot be read back by fromJson until both ids
// are filled in.
inline nlohmann::ordered_json ReceiptPositionEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    if (!receiptPositionId.isEmpty())
        json["receipt_position_id"] = wire::toJson(receiptPositionId);
    if (!receiptNumber.isEmpty())
        json["receipt_number"] = wire::toJson(receiptNumber);
    json["quantity"] = quantity;
    json["name"] = wire::toJson(name);
    // This value also becomes the price of the sale written below: a line at 199.0 holding a sale
    // priced 180.0 goes out with 199.0 in both places, while the sale in memory stays at 180.0.
    json["unit_price"] = unitPrice;
    json["total_price"] = totalPrice;
    json["tax_rate"] = taxRate;
    // The domain travels only with a reference: it says what kind of thing the reference names.
    if (reference) {
        json["reference"] = wire::toJson(*reference);
        // A reference without a domain writes the key as null. A domain without a reference is
        // dropped, as neither key is written then.
        json["reference_domain"] =
            referenceDomain ? wire::toJson(referenceDomainWireText(*referenceDomain)) : wire::Json(nullptr);
    }
    // The line sets the price the device goes for; the sale it holds keeps its own.
    if (soldDevice)
        json["sold_device"] = soldDevice->copyWith(unitPrice).toEntity().toJson();
    json["individual_parts"] =
        wire::listToJson(individualParts, [](const IndividualPart &part) { return part.toEntity().toJson(); });
    return json;
}

// Filled by position, so the order must match the model's members. The std::nullopt stands where
// the model has its catalogue part, which the wire form lacks.
inline ReceiptPosition ReceiptPosition::fromEntity(const ReceiptPositionEntity &entity)
{
    return {entity.receiptPositionId, entity.receiptNumber, entity.quantity,   entity.name,
            entity.unitPrice,         entity.totalPrice,    entity.taxRate,    entity.reference,
            entity.referenceDomain,   std::nullopt,         entity.soldDevice, entity.individualParts};
}

// The catalogue part is dropped here. Neighbouring doubles such as unitPrice and totalPrice would
// still compile if swapped, so keep this list in step with the members of ReceiptPositionEntity.
inline ReceiptPositionEntity ReceiptPosition::toEntity() const
{
    return {receiptPositionId, receiptNumber, quantity,        name,       unitPrice,      totalPrice,
            taxRate,           reference,     referenceDomain, soldDevice, individualParts};
}
