/*
 * Converts the records nested in a shop, and the answer about the current app version, between
 * JSON and their types. Records that map key by key have a constexpr field table, which a pair of
 * thin functions hands to readRecord and writeRecord, so both directions share one list of keys.
 * Small kind structs replace the default conversion where the wire form differs from the member.
 * Notices, checklist items, extra fields and additional PDFs are converted by hand, and the
 * version is only read. ShopEntity calls most of these functions, and an exception from a reader
 * ends the reading of the whole shop.
 */
#include "shop_repository/entities/shop_sub_records_json.h"

#include "core/json/wire_color.h"
#include "core/json/wire_fields.h"
#include "core/json/wire_lists.h"

namespace {

using wire::Json;

// Record numbers are held as int and so go through the 32-bit reader, while the category indexes
// use wire::requireInt, which gives a qint64.
int requireInt(const Json &json, std::string_view key)
{
    return wire::requireInt32(json, key);
}

// Keeps the clock time as held and converts no zone; the ending tells which kind of time it is.
// Half past eight in UTC ends in "T08:30:00.000Z", the same local time in "T08:30:00.000".
QString formatAsHeld(const QDateTime &time)
{
    const QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (time.timeSpec() == Qt::UTC)
        return text + u'Z';
    // An ISO text without a suffix stands for local time, so nothing is added.
    if (time.timeSpec() == Qt::LocalTime)
        return text;
    // Times with a fixed offset or a named zone are left to Qt, whose ISO format appends the
    // offset.
    return time.toString(Qt::ISODateWithMs);
}

// The job number circle travels as a text, the others as numbers.
struct NumberAsText : wire::detail::FieldKind<int> {
    // 42 is sent as "42". Only writing is replaced; reading stays that of FieldKind<int>.
    static Json write(int value) { return std::to_string(value); }
};

// The category travels as an index. The struct is passed to its own base as an argument, the usual
// way for a base template to reach the static functions of the type built on it.
struct EmailCategoryKind : wire::NoneWhenAbsent<EmailCategoryKind, EmailCategory> {
    static EmailCategory require(const Json &json, const char *key)
    {
        const qint64 index = wire::requireInt(json, key);
        const std::optional<EmailCategory> category = emailCategoryFromIndex(index);
        // An unknown index is an error and not some default category, because a later save would
        // write that default back over the stored one.
        if (!category)
            throw wire::ReadError("key \"category\": no e-mail category has the index " + std::to_string(index));
        return *category;
    }
    // The inverse of the lookup in require, so a category that was read goes out with the same
    // index.
    static Json write(EmailCategory category) { return emailCategoryIndex(category); }
};

// Slot times are read as instants and written as held.
struct SlotTime : wire::detail::FieldKind<QDateTime> {
    static Json write(const QDateTime &time) { return wire::toJson(formatAsHeld(time)); }
};

using wire::field;
using wire::TextOrNull;
using wire::WhenAbsent;

// One entry serves both directions, so a key added here is both read and sent. Entries marked
// keepDefault leave the member at its initial value when the answer lacks the key, so such an
// answer can still be read.
constexpr auto shopDetailsFields =
    std::make_tuple(field("shop_number", &ShopDetails::shopNumber), field("first_time", &ShopDetails::firstTime),
                    field("kiosk_pin", &ShopDetails::kioskPin),
                    field<TextOrNull>("kiosk_notification_email", &ShopDetails::kioskNotificationEmail),
                    field("show_repeat_time", &ShopDetails::showRepeatTime),
                    field<wire::Color>("repeat_color", &ShopDetails::repeatColor),
                    field("enable_maintenance", &ShopDetails::enableMaintenance),
                    field("use_storage_places", &ShopDetails::useStoragePlaces),
                    field("use_billing_status", &ShopDetails::useBillingStatus, WhenAbsent::keepDefault),
                    field("reduced_color", &ShopDetails::reducedColor), field("label_style", &ShopDetails::labelStyle),
                    field("job_offset", &ShopDetails::jobOffset),
                    field("default_to_public_history", &ShopDetails::defaultToPublicHistory),
                    field("order_list_time", &ShopDetails::orderListTime),
                    field<TextOrNull>("order_list_email", &ShopDetails::orderListEmail),
                    field("enable_customer_id_fields", &ShopDetails::enableCustomerIdFields, WhenAbsent::keepDefault));

// A shop save sends these numbers only when ShopEntity::toJson is called with saveNumberCircle;
// otherwise this table is not used for writing.
constexpr auto numberCirclesFields = std::make_tuple(field("shop_number", &NumberCircles::shopNumber),
                                                     field("customer_number", &NumberCircles::customerNumber),
                                                     field("supplier_number", &NumberCircles::supplierNumber),
                                                     field<NumberAsText>("job_number", &NumberCircles::jobNumber),
                                                     field("invoice_number", &NumberCircles::invoiceNumber),
                                                     field("bought_device_number", &NumberCircles::boughtDeviceNumber));

// An empty ShopSmtp does not get as far as this table in a shop save, since ShopEntity::toJson
// sends null for it. A blank sender address is sent as null and not as an empty text.
constexpr auto shopSmtpFields =
    std::make_tuple(field("shop_number", &ShopSmtp::shopNumber), field("host", &ShopSmtp::host),
                    field("port", &ShopSmtp::port), field("username", &ShopSmtp::username),
                    field<wire::BlankAsNull>("sender_email", &ShopSmtp::senderEmail, WhenAbsent::keepDefault),
                    field("password", &ShopSmtp::password), field("ssl", &ShopSmtp::ssl));

// The category needs its own kind because the member is an enum while the wire carries its index.
constexpr auto emailTemplateFields = std::make_tuple(
    field("shop_number", &EmailTemplate::shopNumber), field<EmailCategoryKind>("category", &EmailTemplate::category),
    field("subject", &EmailTemplate::subject), field("content", &EmailTemplate::content));

// A slot that has no id yet is sent without the id key. Start and end both go through SlotTime, so
// they must be held in the zone in which they are to be sent.
constexpr auto publicCalendarTimeSlotFields = std::make_tuple(
    field("public_calendar_time_slot_id", &PublicCalendarTimeSlot::publicCalendarTimeSlotId, wire::Written::whenSet),
    field("branch_number", &PublicCalendarTimeSlot::branchNumber), field("weekday", &PublicCalendarTimeSlot::weekday),
    field<SlotTime>("start_time", &PublicCalendarTimeSlot::startTime),
    field<SlotTime>("end_time", &PublicCalendarTimeSlot::endTime),
    field("duration_minutes", &PublicCalendarTimeSlot::durationMinutes));

// The logo address read here is the one ApiShopRepository::cacheLogo downloads from and compares
// with its cached source. A save sends both addresses back as held.
constexpr auto shopFilesFields =
    std::make_tuple(wire::field("shop_number", &ShopFiles::shopNumber), wire::field("logo", &ShopFiles::logo),
                    wire::field("logo_url", &ShopFiles::logoUrl), wire::field("pdf", &ShopFiles::pdf),
                    wire::field("pdf_url", &ShopFiles::pdfUrl));

constexpr auto shopEmailSettingsFields = std::make_tuple(
    wire::field("shop_number", &ShopEmailSettings::shopNumber),
    wire::field("custom_email_enable", &ShopEmailSettings::customEmailEnable),
    wire::field("bcc_email", &ShopEmailSettings::bccEmail),
    wire::field("reply_to_email", &ShopEmailSettings::replyToEmail),
    wire::field("email_signature", &ShopEmailSettings::emailSignature),
    wire::field("job_email", &ShopEmailSettings::jobEmail), wire::field("kva_email", &ShopEmailSettings::kvaEmail),
    wire::field("invoice_email", &ShopEmailSettings::invoiceEmail));

// A rate without an id goes out as {"tax_rate": ...} alone, a rate with an id carries both keys.
constexpr auto taxFields =
    std::make_tuple(wire::field("tax_rate", &Tax::taxRate), wire::field("tax_id", &Tax::taxId, wire::Written::whenSet));

} // namespace

ShopDetails shopDetailsFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<ShopDetails>(json, shopDetailsFields);
}

nlohmann::ordered_json shopDetailsToJson(const ShopDetails &details)
{
    return wire::writeRecord(details, shopDetailsFields);
}

NumberCircles numberCirclesFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<NumberCircles>(json, numberCirclesFields);
}

nlohmann::ordered_json numberCirclesToJson(const NumberCircles &circles)
{
    return wire::writeRecord(circles, numberCirclesFields);
}

ShopFiles shopFilesFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<ShopFiles>(json, shopFilesFields);
}

nlohmann::ordered_json shopFilesToJson(const ShopFiles &files)
{
    return wire::writeRecord(files, shopFilesFields);
}

ShopSmtp shopSmtpFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<ShopSmtp>(json, shopSmtpFields);
}

nlohmann::ordered_json shopSmtpToJson(const ShopSmtp &smtp)
{
    return wire::writeRecord(smtp, shopSmtpFields);
}

ShopEmailSettings shopEmailSettingsFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<ShopEmailSettings>(json, shopEmailSettingsFields);
}

nlohmann::ordered_json shopEmailSettingsToJson(const ShopEmailSettings &settings)
{
    return wire::writeRecord(settings, shopEmailSettingsFields);
}

EmailTemplate emailTemplateFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<EmailTemplate>(json, emailTemplateFields);
}

nlohmann::ordered_json emailTemplateToJson(const EmailTemplate &emailTemplate)
{
    return wire::writeRecord(emailTemplate, emailTemplateFields);
}

// ShopNotice is built by its constructor and read through accessors, so it has no public members
// for a field table to point at. The values are gathered first and handed over in one call.
ShopNotice shopNoticeFromJson(const nlohmann::ordered_json &json)
{
    QString id = wire::requireString(json, "shop_notice_id");
    const int shopNumber = requireInt(json, "shop_number");
    // Group ids may arrive as numbers.
    QStringList groups = wire::listOr<QString>(json, "group_ids", &wire::textForm);
    // A notice may lack its message and its flag; a missing flag counts as false.
    return ShopNotice(std::move(id), shopNumber, std::move(groups), wire::stringOr(json, "message"),
                      wire::boolOr(json, "error_based", false));
}

nlohmann::ordered_json shopNoticeToJson(const ShopNotice &notice)
{
    Json json = Json::object();
    // A notice not yet stored has an empty id, and its key is then left out. Reading is stricter
    // and requires the id.
    wire::putUnlessEmpty(json, "shop_notice_id", notice.shopNoticeId());
    json["shop_number"] = notice.shopNumber();
    // Group ids go out as texts whichever way they came: a 5 in the answer is held and sent as
    // "5".
    json["group_ids"] = wire::toJson(notice.groups());
    json["message"] = wire::toJson(notice.message());
    json["error_based"] = notice.errorBased();
    return json;
}

// All three keys are required, so an item without criteria is refused, whereas a notice may come
// without its message.
ChecklistItem checklistItemFromJson(const nlohmann::ordered_json &json)
{
    QString id = wire::requireString(json, "checklist_item_id");
    const int shopNumber = requireInt(json, "shop_number");
    return ChecklistItem(std::move(id), shopNumber, wire::requireString(json, "criteria"));
}

nlohmann::ordered_json checklistItemToJson(const ChecklistItem &item)
{
    Json json = Json::object();
    // As with notices, a new item is sent without an id key.
    wire::putUnlessEmpty(json, "checklist_item_id", item.checklistItemId());
    json["shop_number"] = item.shopNumber();
    json["criteria"] = wire::toJson(item.criteria());
    return json;
}

// extraFieldValueRecordFromJson also uses this reader, for the field embedded in a value record,
// so a stricter check here can make those records unreadable too.
ExtraField extraFieldFromJson(const nlohmann::ordered_json &json)
{
    ExtraField field;
    field.extraFieldId = wire::requireString(json, "extra_field_id");
    field.shopNumber = requireInt(json, "shop_number");
    field.domain = wire::requireString(json, "domain");
    field.fieldName = wire::requireString(json, "field_name");
    field.description = wire::optionalString(json, "description");
    const qint64 index = wire::requireInt(json, "category");
    const std::optional<ExtraFieldCategory> category = extraFieldCategoryFromIndex(index);
    // The category decides how extraFieldValueFromJson reads the field's values, so an unknown
    // index is refused; a substitute would give the values the wrong type.
    if (!category)
        throw wire::ReadError("key \"category\": no extra field category has the index " + std::to_string(index));
    field.category = *category;
    field.required = wire::boolOr(json, "required", false);
    // Missing and null both leave the options unset, while a list sets them even when it is empty.
    // The writer turns unset into null, so "no options" and "an empty list" stay apart when a
    // field is read and saved.
    const auto options = json.find("options");
    if (options != json.end() && !options->is_null())
        field.options = wire::stringListOr(json, "options");
    // The print flag must be present, while "required" and "export_field" fall back to false.
    field.printField = wire::requireBool(json, "print_field");
    field.exportField = wire::boolOr(json, "export_field", false);
    return field;
}

nlohmann::ordered_json extraFieldToJson(const ExtraField &field)
{
    Json json = Json::object();
    // An empty id marks a field that is not stored yet, and its key is left out.
    wire::putUnlessEmpty(json, "extra_field_id", field.extraFieldId);
    json["shop_number"] = field.shopNumber;
    json["domain"] = wire::toJson(field.domain);
    json["field_name"] = wire::toJson(field.fieldName);
    // The description is written even when it is not set, so the key is part of the object in
    // either case.
    json["description"] = wire::toJson(field.description);
    json["category"] = extraFieldCategoryIndex(field.category);
    json["required"] = field.required;
    json["options"] = field.options ? wire::toJson(*field.options) : Json(nullptr);
    json["print_field"] = field.printField;
    json["export_field"] = field.exportField;
    return json;
}

Tax taxFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<Tax>(json, taxFields);
}

nlohmann::ordered_json taxToJson(const Tax &tax)
{
    return wire::writeRecord(tax, taxFields);
}

ShopAdditionalPdf shopAdditionalPdfFromJson(const nlohmann::ordered_json &json)
{
    QString id = wire::requireString(json, "shop_additional_pdf_id");
    const int shopNumber = requireInt(json, "shop_number");
    QString fileName = wire::requireString(json, "file_name");
    // Only the address and the display name may be missing; the id, the shop number and the file
    // name are required above.
    return ShopAdditionalPdf(std::move(id), shopNumber, std::move(fileName), wire::optionalString(json, "file_url"),
                             wire::optionalString(json, "display_name"));
}

// Not the reverse of the reader: the shop number and the file address are not sent. The object
// cannot be read back by shopAdditionalPdfFromJson, which requires "shop_number".
nlohmann::ordered_json shopAdditionalPdfToJson(const ShopAdditionalPdf &pdf)
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "shop_additional_pdf_id", pdf.shopAdditionalPdfId());
    json["file_name"] = wire::toJson(pdf.fileName());
    json["display_name"] = wire::toJson(pdf.displayName());
    return json;
}

AvailableVersion availableVersionFromJson(const nlohmann::ordered_json &json)
{
    AvailableVersion version;
    version.version = wire::requireString(json, "version");
    const QString createdAt = wire::requireString(json, "created_at");
    version.createdAt = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    // fromString reports unreadable text as an invalid date and does not throw, so the check is
    // needed to keep such a date out of the record.
    if (!version.createdAt.isValid())
        throw wire::ReadError("key \"created_at\": not an ISO-8601 date: " + createdAt.toStdString());
    // The platform flags have no default: an answer lacking one is refused, so a missing flag
    // cannot be mistaken for "not available".
    version.availableIos = wire::requireBool(json, "available_ios");
    version.availableAndroid = wire::requireBool(json, "available_android");
    version.availableMacos = wire::requireBool(json, "available_macos");
    version.availableWindows = wire::requireBool(json, "available_windows");
    version.availableWeb = wire::requireBool(json, "available_web");
    return version;
}

PublicCalendarTimeSlot publicCalendarTimeSlotFromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<PublicCalendarTimeSlot>(json, publicCalendarTimeSlotFields);
}

// The times are sent as held: a start of 08:30 in UTC goes out as 08:30 with "Z". Converting a
// slot to another zone before saving changes the digits that are sent.
nlohmann::ordered_json publicCalendarTimeSlotToJson(const PublicCalendarTimeSlot &slot)
{
    return wire::writeRecord(slot, publicCalendarTimeSlotFields);
}
