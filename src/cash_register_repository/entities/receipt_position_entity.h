#pragma once

// Inline for the reason given in receipt_position.h. Include only from .cpp files: it pulls in the
// JSON library.

#include <optional>

#include <QList>
#include <QString>

#include "cash_register_repository/models/receipt_position.h"
#include "core/json/wire.h"
#include "part_repository/entities/individual_part_entity.h"

// The wire form of a receipt line. Its list already holds models, as every list inside the till's
// entities does. A line read from the wire has no catalogue part.
struct ReceiptPositionEntity {
    QString receiptPositionId;
    QString receiptNumber;
    double quantity = 0;
    QString name;
    double unitPrice = 0;
    double totalPrice = 0;
    double taxRate = 0;
    std::optional<QString> reference;
    std::optional<ReferenceDomain> referenceDomain;
    std::optional<RawRecord> soldDevice;
    QList<IndividualPart> individualParts;

    bool operator==(const ReceiptPositionEntity &) const = default;

    static ReceiptPositionEntity fromJson(const nlohmann::ordered_json &json)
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
        if (const std::optional<QString> domain = wire::optionalString(json, "reference_domain")) {
            entity.referenceDomain = referenceDomainFromWireText(*domain);
            if (!entity.referenceDomain)
                throw wire::ReadError("key \"reference_domain\": unknown domain " + domain->toStdString());
        }
        const auto soldDevice = json.find("sold_device");
        if (soldDevice != json.end() && !soldDevice->is_null())
            entity.soldDevice = RawRecord::fromJson(wire::requireObject(json, "sold_device"));
        const auto parts = json.find("individual_parts");
        if (parts != json.end() && !parts->is_null()) {
            if (!parts->is_array())
                throw wire::ReadError("key \"individual_parts\": expected a list");
            for (const wire::Json &item : *parts) {
                if (!item.is_object())
                    throw wire::ReadError("key \"individual_parts\": expected objects in the list");
                entity.individualParts.append(IndividualPart::fromEntity(IndividualPartEntity::fromJson(item)));
            }
        }
        return entity;
    }

    nlohmann::ordered_json toJson() const
    {
        wire::Json json = wire::Json::object();
        if (!receiptPositionId.isEmpty())
            json["receipt_position_id"] = wire::toJson(receiptPositionId);
        if (!receiptNumber.isEmpty())
            json["receipt_number"] = wire::toJson(receiptNumber);
        json["quantity"] = quantity;
        json["name"] = wire::toJson(name);
        json["unit_price"] = unitPrice;
        json["total_price"] = totalPrice;
        json["tax_rate"] = taxRate;
        // The domain travels only with a reference: it says what kind of thing the reference names.
        if (reference) {
            json["reference"] = wire::toJson(*reference);
            json["reference_domain"] =
                referenceDomain ? wire::toJson(referenceDomainWireText(*referenceDomain)) : wire::Json(nullptr);
        }
        if (soldDevice) {
            wire::Json device = soldDevice->toJson();
            device["price"] = unitPrice;
            json["sold_device"] = std::move(device);
        }
        wire::Json parts = wire::Json::array();
        for (const IndividualPart &part : individualParts)
            parts.push_back(part.toEntity().toJson());
        json["individual_parts"] = std::move(parts);
        return json;
    }
};

inline ReceiptPosition ReceiptPosition::fromEntity(const ReceiptPositionEntity &entity)
{
    return {entity.receiptPositionId, entity.receiptNumber, entity.quantity,   entity.name,
            entity.unitPrice,         entity.totalPrice,    entity.taxRate,    entity.reference,
            entity.referenceDomain,   std::nullopt,         entity.soldDevice, entity.individualParts};
}

inline ReceiptPositionEntity ReceiptPosition::toEntity() const
{
    return {receiptPositionId, receiptNumber, quantity,        name,       unitPrice,      totalPrice,
            taxRate,           reference,     referenceDomain, soldDevice, individualParts};
}
