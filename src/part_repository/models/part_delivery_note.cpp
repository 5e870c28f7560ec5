/*
 * Copies delivery notes and converts them from and to JSON. The dates go through the AsSent reader
 * and the AsHeld writer, a pair that keeps each date's own time zone form.
 */
#include "part_repository/models/part_delivery_note.h"

#include "core/json/wire_as_held.h"

PartDeliveryNote PartDeliveryNote::copyWith(std::optional<QString> pdfFile) const
{
    PartDeliveryNote copy = *this;
    // Without a name the present one stays, so this cannot clear it; pdfFileUrl is left as it was.
    if (pdfFile)
        copy.pdfFile = pdfFile;
    return copy;
}

PartDeliveryNote PartDeliveryNote::fromJson(const nlohmann::ordered_json &json)
{
    // Filled by position: the order must match the members, and swapping two strings would still
    // compile.
    return {wire::requireString(json, "part_delivery_note_number"),
            wire::requireString(json, "supplier"),
            wire::requireDateTimeAsSent(json, "ordered_on"),
            wire::requireDateTimeAsSent(json, "delivered_on"),
            wire::optionalString(json, "pdf_file"),
            wire::optionalString(json, "pdf_file_url")};
}

nlohmann::ordered_json PartDeliveryNote::toJson() const
{
    wire::Json json = wire::Json::object();
    json["part_delivery_note_number"] = wire::toJson(partDeliveryNoteNumber);
    json["supplier"] = wire::toJson(supplier);
    json["ordered_on"] = wire::toJson(wire::formatDateTimeAsHeld(orderedOn));
    json["delivered_on"] = wire::toJson(wire::formatDateTimeAsHeld(deliveredOn));
    json["pdf_file"] = wire::toJson(pdfFile);
    json["pdf_file_url"] = wire::toJson(pdfFileUrl);
    return json;
}
