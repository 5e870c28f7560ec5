#include "invoice_repository/models/invoice_position.h"

#include "core/json/wire_lists.h"
#include "part_repository/entities/individual_part_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"

using wire::Json;

InvoicePosition InvoicePosition::fromJson(const Json &json)
{
    InvoicePosition position;
    position.name = wire::optionalString(json, "name");
    position.description = wire::optionalString(json, "description");
    position.partNumber = wire::optionalString(json, "part_number");
    position.count = wire::requireDouble(json, "count");
    position.priceB2bNet = wire::requireDouble(json, "price_b2b_net");
    position.priceB2cGross = wire::requireDouble(json, "price_b2c_gross");
    position.tax = wire::optionalObject<Tax>(json, "tax", taxFromJson);
    position.invoicePositionIndex = int(wire::requireInt(json, "invoice_position_index"));
    position.positionParts = wire::objectListOr<IndividualPart>(json, "position_parts", [](const Json &item) {
        return IndividualPart::fromEntity(IndividualPartEntity::fromJson(wire::requireObject(item, "individual_part")));
    });
    return position;
}

Json InvoicePosition::toJson() const
{
    Json json = Json::object();
    json["name"] = wire::toJson(name);
    json["description"] = wire::toJson(description);
    json["part_number"] = wire::toJson(partNumber);
    json["count"] = count;
    json["price_b2b_net"] = priceB2bNet;
    json["price_b2c_gross"] = priceB2cGross;
    json["tax"] = tax ? taxToJson(*tax) : Json(nullptr);
    json["invoice_position_index"] = invoicePositionIndex;
    json["position_parts"] =
        wire::listToJson(positionParts, [](const IndividualPart &part) { return part.toEntity().toJson(); });
    return json;
}
