#include "shop_repository/entities/shop_entity.h"

#include <algorithm>

#include "core/json/wire_color.h"
#include "core/json/wire_lists.h"
#include "shop_repository/entities/shop_sub_records_json.h"

namespace {

using wire::Json;

template <typename Record, typename Write> Json objectOrNull(const std::optional<Record> &record, Write write)
{
    return record ? write(*record) : Json(nullptr);
}

} // namespace

ShopEntity ShopEntity::fromJson(const nlohmann::ordered_json &json)
{
    ShopEntity shop;
    shop.shopNumber = wire::requireInt32(json, "shop_number");
    shop.name = wire::requireString(json, "name");
    shop.street = wire::requireString(json, "street");
    shop.plz = wire::requireString(json, "plz");
    shop.city = wire::requireString(json, "city");
    shop.telephoneNumber = wire::requireString(json, "telephone_number");
    shop.email = wire::requireString(json, "email");
    shop.url = wire::optionalString(json, "url");
    shop.primaryColor = wire::requireColor(json, "primary_color");
    shop.secondaryColor = wire::requireColor(json, "secondary_color");
    shop.showImeiLabel = wire::requireBool(json, "show_imei_label");
    shop.vatFree = wire::requireBool(json, "vat_free");
    shop.vatNumber = wire::stringOr(json, "tax_number");
    shop.advancedKva = wire::requireBool(json, "advanced_kva");
    shop.kvaCost = wire::requireDouble(json, "kva_cost");
    shop.enableExternalKiosk = wire::requireBool(json, "enable_external_kiosk");
    shop.enableCustomerFrontend = wire::boolOr(json, "enable_customer_frontend", false);
    shop.enablePublicCalendar = wire::boolOr(json, "enable_public_calendar", false);
    shop.showPrices = wire::requireBool(json, "show_prices");
    shop.forcePinKiosk = wire::requireBool(json, "force_pin_kiosk");
    shop.enableNoPin = wire::requireBool(json, "enable_no_pin");
    shop.kvaStyle = wire::requireInt32(json, "kva_style");
    shop.kvaFooter = wire::stringOr(json, "kva_footer");
    shop.invoiceText = wire::stringOr(json, "invoice_text");
    shop.shopDetails = wire::optionalObject<ShopDetails>(json, "shop_details", shopDetailsFromJson);
    shop.shopFiles = wire::optionalObject<ShopFiles>(json, "shop_files", shopFilesFromJson);
    shop.numberCircles = wire::optionalObject<NumberCircles>(json, "shop_number_circles", numberCirclesFromJson);
    shop.emailSettings =
        wire::optionalObject<ShopEmailSettings>(json, "shop_email_settings", shopEmailSettingsFromJson);
    shop.shopSmtp = wire::optionalObject<ShopSmtp>(json, "shop_smtp", shopSmtpFromJson);
    shop.emailTemplates = wire::listOr<EmailTemplate>(json, "shop_email_templates", emailTemplateFromJson);
    shop.notices = wire::requireList<ShopNotice>(json, "shop_notices", shopNoticeFromJson);
    shop.additionalPdfs = wire::listOr<ShopAdditionalPdf>(json, "shop_additional_pdfs", shopAdditionalPdfFromJson);
    shop.checklistItems = wire::listOr<ChecklistItem>(json, "shop_checklists", checklistItemFromJson);
    shop.extraFields = wire::listOr<ExtraField>(json, "extra_fields", extraFieldFromJson);
    shop.taxRates = wire::listOr<Tax>(json, "tax_rates", taxFromJson);
    std::stable_sort(shop.taxRates.begin(), shop.taxRates.end(), taxRateOrder);
    shop.publicCalendarTimeSlots =
        wire::listOr<PublicCalendarTimeSlot>(json, "public_calendar_time_slots", publicCalendarTimeSlotFromJson);
    return shop;
}

nlohmann::ordered_json ShopEntity::toJson(bool saveNumberCircle) const
{
    Json json = Json::object();
    json["name"] = wire::toJson(name);
    json["street"] = wire::toJson(street);
    json["plz"] = wire::toJson(plz);
    json["city"] = wire::toJson(city);
    json["telephone_number"] = wire::toJson(telephoneNumber);
    json["email"] = wire::toJson(email);
    json["url"] = wire::toJson(url);
    json["primary_color"] = wire::colorToJson(primaryColor);
    json["secondary_color"] = wire::colorToJson(secondaryColor);
    json["show_imei_label"] = showImeiLabel;
    json["vat_free"] = vatFree;
    json["tax_number"] = vatNumber.isEmpty() ? Json(nullptr) : wire::toJson(vatNumber);
    json["advanced_kva"] = advancedKva;
    json["kva_cost"] = kvaCost;
    json["enable_external_kiosk"] = enableExternalKiosk;
    json["enable_customer_frontend"] = true;
    json["enable_public_calendar"] = enablePublicCalendar;
    json["show_prices"] = showPrices;
    json["force_pin_kiosk"] = forcePinKiosk;
    json["enable_no_pin"] = enableNoPin;
    json["kva_style"] = kvaStyle;
    json["kva_footer"] = wire::toJson(kvaFooter);
    json["invoice_text"] = wire::toJson(invoiceText);
    json["shop_details"] = objectOrNull(shopDetails, shopDetailsToJson);
    json["shop_files"] = objectOrNull(shopFiles, shopFilesToJson);
    json["shop_number_circles"] =
        saveNumberCircle ? objectOrNull(numberCircles, numberCirclesToJson) : Json{{"shop_number", shopNumber}};
    json["shop_email_settings"] = objectOrNull(emailSettings, shopEmailSettingsToJson);
    if (shopSmtp)
        json["shop_smtp"] = shopSmtp->isEmpty() ? Json(nullptr) : shopSmtpToJson(*shopSmtp);
    json["shop_email_templates"] = wire::listToJson(emailTemplates, emailTemplateToJson);
    json["shop_notices"] = wire::listToJson(notices, shopNoticeToJson);
    json["shop_additional_pdfs"] = wire::listToJson(additionalPdfs, shopAdditionalPdfToJson);
    json["shop_checklists"] = wire::listToJson(checklistItems, checklistItemToJson);
    json["extra_fields"] = wire::listToJson(extraFields, extraFieldToJson);
    json["tax_rates"] = wire::listToJson(taxRates, taxToJson);
    json["public_calendar_time_slots"] = wire::listToJson(publicCalendarTimeSlots, publicCalendarTimeSlotToJson);
    return json;
}
