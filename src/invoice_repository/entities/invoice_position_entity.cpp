#include "invoice_repository/entities/invoice_position_entity.h"

#include "api_repository/entity_writer.h"
#include "core/json/wire.h"
#include "core/json/wire_lists.h"
#include "part_repository/entities/individual_part_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"

InvoicePositionEntity InvoicePositionEntity::fromJson(const nlohmann::ordered_json &json)
{
    InvoicePositionEntity entity;
    entity.name = wire::optionalString(json, "name");
    entity.description = wire::optionalString(json, "description");
    entity.partNumber = wire::optionalString(json, "part_number");
    entity.count = wire::requireDouble(json, "count");
    entity.priceB2bNet = wire::requireDouble(json, "price_b2b_net");
    entity.priceB2cGross = wire::requireDouble(json, "price_b2c_gross");
    entity.tax = wire::optionalObject<Tax>(json, "tax", [](const wire::Json &tax) { return taxFromJson(tax); });
    entity.invoicePositionIndex = wire::requireInt32(json, "invoice_position_index");
    // The backend wraps each piece under "individual_part"; the program writes the piece directly, and an
    // answer echoing what it wrote reads back too.
    entity.positionParts = wire::objectListOr<IndividualPart>(json, "position_parts", [](const wire::Json &entry) {
        const wire::Json &piece =
            entry.contains("individual_part") ? wire::requireObject(entry, "individual_part") : entry;
        return IndividualPart::fromEntity(IndividualPartEntity::fromJson(piece));
    });
    return entity;
}

nlohmann::ordered_json InvoicePositionEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    json["name"] = wire::toJson(name);
    json["description"] = wire::toJson(description);
    json["part_number"] = wire::toJson(partNumber);
    json["count"] = count;
    json["price_b2b_net"] = priceB2bNet;
    json["price_b2c_gross"] = priceB2cGross;
    json["tax"] = tax ? taxToJson(*tax) : wire::Json(nullptr);
    json["invoice_position_index"] = invoicePositionIndex;
    json["position_parts"] = wire::listToJson(positionParts, &writeThroughEntity<IndividualPart>);
    return json;
}
