/*
 * Reads and writes the JSON record of a single piece. The two directions are not mirror images:
 * fromJson accepts a nested part object or a bare part number, while toJson writes the number
 * alone. Reading back a written piece therefore keeps the part's number but loses its other fields
 * and the short id.
 */
#include "part_repository/entities/individual_part_entity.h"

#include "cash_register_repository/entities/receipt_position_entity.h"
#include "core/json/wire.h"
#include "part_repository/entities/part_entity.h"

IndividualPartEntity IndividualPartEntity::fromJson(const nlohmann::ordered_json &json)
{
    IndividualPartEntity entity;
    // The simple fields are lenient: a missing flag reads as false, a missing price as 0. Only the
    // part is demanded.
    entity.used = wire::boolOr(json, "used", false);
    entity.purchasePrice = wire::doubleOr(json, "purchase_price", 0);
    entity.invoiceNumber = wire::optionalString(json, "invoice_number");
    entity.jobNumber = wire::optionalString(json, "job_number");
    entity.shortId = wire::stringOr(json, "short");
    entity.individualPartId = wire::stringOr(json, "individual_part_id");
    // A piece as the till writes it into a receipt line names its part by number only; reading the
    // finished receipt back must not fail on its own output.
    const auto part = json.find("part");
    if (part == json.end() || part->is_null()) {
        const auto number = json.find("part_number");
        // With {"part_number": "A-100"} the piece gets a Part holding that number and otherwise
        // the defaults, such as warnAt 3. Without a usable number either, the missing part object
        // is demanded, so the record is refused.
        if (number == json.end() || !number->is_string())
            entity.part = Part::fromEntity(PartEntity::fromJson(wire::requireObject(json, "part")));
        else
            entity.part.partNumber = QString::fromStdString(number->get<std::string>());
    } else {
        entity.part = Part::fromEntity(PartEntity::fromJson(wire::requireObject(json, "part")));
    }
    const auto note = json.find("delivery_note");
    // Absent and null both mean no note; a note that is present must be readable, or the whole
    // piece fails.
    if (note != json.end() && !note->is_null())
        entity.deliveryNote = PartDeliveryNote::fromJson(wire::requireObject(json, "delivery_note"));
    entity.receiptPositionId = wire::optionalString(json, "receipt_position_id");
    const auto line = json.find("receipt_position");
    if (line != json.end() && !line->is_null()) {
        // Copies of the piece share this one line through the pointer, which is why it is const.
        entity.receiptPosition = std::make_shared<const ReceiptPosition>(ReceiptPosition::fromEntity(
            ReceiptPositionEntity::fromJson(wire::requireObject(json, "receipt_position"))));
    }
    return entity;
}

nlohmann::ordered_json IndividualPartEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    // A piece the backend has not stored yet has an empty id and is sent without the key.
    wire::putUnlessEmpty(json, "individual_part_id", individualPartId);
    json["used"] = used;
    json["purchase_price"] = purchasePrice;
    json["invoice_number"] = wire::toJson(invoiceNumber);
    json["job_number"] = wire::toJson(jobNumber);
    json["part_number"] = wire::toJson(part.partNumber);
    json["delivery_note"] = deliveryNote ? deliveryNote->toJson() : wire::Json(nullptr);
    // Unlike invoice, job and delivery note, whose keys are written even when unset, the two
    // receipt keys are left out when there is no value.
    if (receiptPositionId)
        json["receipt_position_id"] = wire::toJson(*receiptPositionId);
    if (receiptPosition)
        json["receipt_position"] = receiptPosition->toEntity().toJson();
    return json;
}
