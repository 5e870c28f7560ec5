/*
 * Converts the whole shop record between the backend's JSON and ShopEntity. The shop's plain keys
 * pass through one field table in both directions; the nested records and lists are then handled
 * key by key with the converters of shop_sub_records_json. Writing is not a mirror of reading: the
 * shop number, the customer front end flag, the number circles and the mail server each follow a
 * rule of their own on the way out.
 */
#include "shop_repository/entities/shop_entity.h"

#include <algorithm>

#include "core/json/wire_color.h"
#include "core/json/wire_fields.h"
#include "core/json/wire_lists.h"
#include "shop_repository/entities/shop_sub_records_json.h"

namespace {

using wire::Json;

template <typename Record, typename Write> Json objectOrNull(const std::optional<Record> &record, Write write)
{
    // An unset record is sent as an explicit null, so its key is still present in the body.
    return record ? write(*record) : Json(nullptr);
}

// Written as true whatever the record holds: the backend keeps the customer front end on.
struct WrittenAsTrue : wire::detail::FieldKind<bool> {
    // This hides the writer of FieldKind, while reading is still inherited; a shop can therefore
    // hold false and yet be sent as true.
    static Json write(bool) { return true; }
};

using wire::field;
using wire::WhenAbsent;

// The shop's own keys; the records it holds follow them, by their own readers and writers.
constexpr auto shopFields = std::make_tuple(
    field("shop_number", &ShopFields::shopNumber, wire::Written::never), field("name", &ShopFields::name),
    field("street", &ShopFields::street), field("plz", &ShopFields::plz), field("city", &ShopFields::city),
    field("telephone_number", &ShopFields::telephoneNumber), field("email", &ShopFields::email),
    field("url", &ShopFields::url), field<wire::Color>("primary_color", &ShopFields::primaryColor),
    field<wire::Color>("secondary_color", &ShopFields::secondaryColor),
    field("show_imei_label", &ShopFields::showImeiLabel), field("vat_free", &ShopFields::vatFree),
    field<wire::TextOrNull>("tax_number", &ShopFields::vatNumber, WhenAbsent::keepDefault),
    field("advanced_kva", &ShopFields::advancedKva), field("kva_cost", &ShopFields::kvaCost),
    field("enable_external_kiosk", &ShopFields::enableExternalKiosk),
    field<WrittenAsTrue>("enable_customer_frontend", &ShopFields::enableCustomerFrontend, WhenAbsent::keepDefault),
    field("enable_public_calendar", &ShopFields::enablePublicCalendar, WhenAbsent::keepDefault),
    field("show_prices", &ShopFields::showPrices), field("force_pin_kiosk", &ShopFields::forcePinKiosk),
    field("enable_no_pin", &ShopFields::enableNoPin), field("kva_style", &ShopFields::kvaStyle),
    field("kva_footer", &ShopFields::kvaFooter, WhenAbsent::keepDefault),
    field("invoice_text", &ShopFields::invoiceText, WhenAbsent::keepDefault));

} // namespace

ShopEntity ShopEntity::fromJson(const nlohmann::ordered_json &json)
{
    // The table's keys come first because readRecord creates the entity that the lines below fill
    // in.
    auto shop = wire::readRecord<ShopEntity>(json, shopFields);
    shop.shopDetails = wire::optionalObject<ShopDetails>(json, "shop_details", shopDetailsFromJson);
    shop.shopFiles = wire::optionalObject<ShopFiles>(json, "shop_files", shopFilesFromJson);
    shop.numberCircles = wire::optionalObject<NumberCircles>(json, "shop_number_circles", numberCirclesFromJson);
    shop.emailSettings =
        wire::optionalObject<ShopEmailSettings>(json, "shop_email_settings", shopEmailSettingsFromJson);
    shop.shopSmtp = wire::optionalObject<ShopSmtp>(json, "shop_smtp", shopSmtpFromJson);
    shop.emailTemplates = wire::listOr<EmailTemplate>(json, "shop_email_templates", emailTemplateFromJson);
    // Notices are the one list read with requireList; the others go through listOr. An answer
    // lacking this key is refused instead of being read as a shop without notices.
    shop.notices = wire::requireList<ShopNotice>(json, "shop_notices", shopNoticeFromJson);
    shop.additionalPdfs = wire::listOr<ShopAdditionalPdf>(json, "shop_additional_pdfs", shopAdditionalPdfFromJson);
    shop.checklistItems = wire::listOr<ChecklistItem>(json, "shop_checklists", checklistItemFromJson);
    shop.extraFields = wire::listOr<ExtraField>(json, "extra_fields", extraFieldFromJson);
    shop.taxRates = wire::listOr<Tax>(json, "tax_rates", taxFromJson);
    // A stable sort keeps rates that taxRateOrder ranks as equal in the order the backend sent
    // them, so the same answer gives the same list each time.
    std::stable_sort(shop.taxRates.begin(), shop.taxRates.end(), taxRateOrder);
    shop.publicCalendarTimeSlots =
        wire::listOr<PublicCalendarTimeSlot>(json, "public_calendar_time_slots", publicCalendarTimeSlotFromJson);
    return shop;
}

nlohmann::ordered_json ShopEntity::toJson(bool saveNumberCircle) const
{
    // The table leaves out the top-level "shop_number", but nested records still carry their own.
    Json json = wire::writeRecord(*this, shopFields);
    json["shop_details"] = objectOrNull(shopDetails, shopDetailsToJson);
    json["shop_files"] = objectOrNull(shopFiles, shopFilesToJson);
    // For shop 7 without the flag this is {"shop_number": 7}, even if the shop holds changed
    // circles. With the flag the held circles are sent, or null when there are none.
    json["shop_number_circles"] =
        saveNumberCircle ? objectOrNull(numberCircles, numberCirclesToJson) : Json{{"shop_number", shopNumber}};
    json["shop_email_settings"] = objectOrNull(emailSettings, shopEmailSettingsToJson);
    // objectOrNull would not do here: it would also write null for a shop that has no mail server
    // record, and null asks the backend to remove the server.
    if (shopSmtp)
        json["shop_smtp"] = shopSmtp->isEmpty() ? Json(nullptr) : shopSmtpToJson(*shopSmtp);
    // From here on each list is written as the shop holds it, not just its changed entries, so the
    // caller must pass a shop with its lists loaded.
    json["shop_email_templates"] = wire::listToJson(emailTemplates, emailTemplateToJson);
    json["shop_notices"] = wire::listToJson(notices, shopNoticeToJson);
    json["shop_additional_pdfs"] = wire::listToJson(additionalPdfs, shopAdditionalPdfToJson);
    json["shop_checklists"] = wire::listToJson(checklistItems, checklistItemToJson);
    json["extra_fields"] = wire::listToJson(extraFields, extraFieldToJson);
    // The rates go out in the order held, which after fromJson is the sorted one and not
    // necessarily the order they arrived in.
    json["tax_rates"] = wire::listToJson(taxRates, taxToJson);
    json["public_calendar_time_slots"] = wire::listToJson(publicCalendarTimeSlots, publicCalendarTimeSlotToJson);
    return json;
}
