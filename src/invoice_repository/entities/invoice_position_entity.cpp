/*
 * Reads and writes an invoice line through one table that ties each wire key to a member of
 * InvoicePositionFields. Both fromJson and toJson hand that table to the generic record functions,
 * so a key is changed in one place. Only the pieces of a line differ by direction, which
 * PositionPart handles.
 */
#include "invoice_repository/entities/invoice_position_entity.h"

#include "core/json/wire_fields.h"
#include "part_repository/entities/individual_part_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"

namespace {

// The backend wraps each piece under "individual_part"; the program writes the piece directly, and an
// answer echoing what it wrote reads back too.
struct PositionPart {
    static IndividualPart read(const wire::Json &entry)
    {
        // The key decides the form: once "individual_part" is there, its value must be an object,
        // and the entry is not tried as a bare piece.
        const wire::Json &piece =
            entry.contains("individual_part") ? wire::requireObject(entry, "individual_part") : entry;
        return IndividualPart::fromEntity(IndividualPartEntity::fromJson(piece));
    }
    static wire::Json write(const IndividualPart &part) { return part.toEntity().toJson(); }
};

// A member missing from this table is neither read nor written. "position_parts" may be absent, in
// which case the line keeps its default list.
constexpr auto invoicePositionFields = std::make_tuple(
    wire::field("name", &InvoicePositionFields::name), wire::field("description", &InvoicePositionFields::description),
    wire::field("part_number", &InvoicePositionFields::partNumber), wire::field("count", &InvoicePositionFields::count),
    wire::field("price_b2b_net", &InvoicePositionFields::priceB2bNet),
    wire::field("price_b2c_gross", &InvoicePositionFields::priceB2cGross),
    wire::field<wire::NestedVia<Tax, &taxFromJson, &taxToJson>>("tax", &InvoicePositionFields::tax),
    wire::field("invoice_position_index", &InvoicePositionFields::invoicePositionIndex),
    wire::field<wire::ListOf<PositionPart>>("position_parts", &InvoicePositionFields::positionParts,
                                            wire::WhenAbsent::keepDefault));

} // namespace

InvoicePositionEntity InvoicePositionEntity::fromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<InvoicePositionEntity>(json, invoicePositionFields);
}

nlohmann::ordered_json InvoicePositionEntity::toJson() const
{
    return wire::writeRecord(*this, invoicePositionFields);
}
