#include "shop_repository/entities/shop_sub_records_json.h"

#include "core/json/wire_color.h"
#include "core/json/wire_fields.h"
#include "core/json/wire_lists.h"

namespace {

using wire::Json;

int requireInt(const Json &json, std::string_view key)
{
    return wire::requireInt32(json, key);
}

Json nullWhenEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? wire::toJson(*text) : Json(nullptr);
}

QString formatAsHeld(const QDateTime &time)
{
    const QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (time.timeSpec() == Qt::UTC)
        return text + u'Z';
    if (time.timeSpec() == Qt::LocalTime)
        return text;
    return time.toString(Qt::ISODateWithMs);
}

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

constexpr auto taxFields =
    std::make_tuple(wire::field("tax_rate", &Tax::taxRate), wire::field("tax_id", &Tax::taxId, wire::Written::whenSet));

} // namespace

ShopDetails shopDetailsFromJson(const nlohmann::ordered_json &json)
{
    ShopDetails details;
    details.shopNumber = requireInt(json, "shop_number");
    details.firstTime = wire::requireBool(json, "first_time");
    details.kioskPin = requireInt(json, "kiosk_pin");
    details.kioskNotificationEmail = wire::optionalString(json, "kiosk_notification_email");
    details.showRepeatTime = wire::requireBool(json, "show_repeat_time");
    details.repeatColor = wire::requireColor(json, "repeat_color");
    details.enableMaintenance = wire::requireBool(json, "enable_maintenance");
    details.useStoragePlaces = wire::requireBool(json, "use_storage_places");
    details.useBillingStatus = wire::boolOr(json, "use_billing_status", false);
    details.reducedColor = wire::requireBool(json, "reduced_color");
    details.labelStyle = requireInt(json, "label_style");
    details.jobOffset = requireInt(json, "job_offset");
    details.defaultToPublicHistory = wire::requireBool(json, "default_to_public_history");
    if (const std::optional<int> minute = wire::optionalInt32(json, "order_list_time"))
        details.orderListTime = *minute;
    details.orderListEmail = wire::optionalString(json, "order_list_email");
    details.enableCustomerIdFields = wire::boolOr(json, "enable_customer_id_fields", false);
    return details;
}

nlohmann::ordered_json shopDetailsToJson(const ShopDetails &details)
{
    Json json = Json::object();
    json["shop_number"] = details.shopNumber;
    json["first_time"] = details.firstTime;
    json["kiosk_pin"] = details.kioskPin;
    json["kiosk_notification_email"] = nullWhenEmpty(details.kioskNotificationEmail);
    json["show_repeat_time"] = details.showRepeatTime;
    json["repeat_color"] = wire::colorToJson(details.repeatColor);
    json["enable_maintenance"] = details.enableMaintenance;
    json["use_storage_places"] = details.useStoragePlaces;
    json["use_billing_status"] = details.useBillingStatus;
    json["reduced_color"] = details.reducedColor;
    json["label_style"] = details.labelStyle;
    json["job_offset"] = details.jobOffset;
    json["default_to_public_history"] = details.defaultToPublicHistory;
    json["order_list_time"] = details.orderListTime ? Json(*details.orderListTime) : Json(nullptr);
    json["order_list_email"] = nullWhenEmpty(details.orderListEmail);
    json["enable_customer_id_fields"] = details.enableCustomerIdFields;
    return json;
}

NumberCircles numberCirclesFromJson(const nlohmann::ordered_json &json)
{
    return NumberCircles{requireInt(json, "shop_number"),     requireInt(json, "customer_number"),
                         requireInt(json, "supplier_number"), requireInt(json, "job_number"),
                         requireInt(json, "invoice_number"),  requireInt(json, "bought_device_number")};
}

nlohmann::ordered_json numberCirclesToJson(const NumberCircles &circles)
{
    Json json = Json::object();
    json["shop_number"] = circles.shopNumber;
    json["customer_number"] = circles.customerNumber;
    json["supplier_number"] = circles.supplierNumber;
    json["job_number"] = std::to_string(circles.jobNumber);
    json["invoice_number"] = circles.invoiceNumber;
    json["bought_device_number"] = circles.boughtDeviceNumber;
    return json;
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
    ShopSmtp smtp;
    smtp.shopNumber = requireInt(json, "shop_number");
    smtp.host = wire::requireString(json, "host");
    smtp.port = requireInt(json, "port");
    smtp.username = wire::requireString(json, "username");
    smtp.senderEmail = wire::stringOr(json, "sender_email");
    smtp.password = wire::requireString(json, "password");
    smtp.ssl = wire::requireBool(json, "ssl");
    return smtp;
}

nlohmann::ordered_json shopSmtpToJson(const ShopSmtp &smtp)
{
    Json json = Json::object();
    json["shop_number"] = smtp.shopNumber;
    json["host"] = wire::toJson(smtp.host);
    json["port"] = smtp.port;
    json["username"] = wire::toJson(smtp.username);
    json["sender_email"] = smtp.senderEmail.trimmed().isEmpty() ? Json(nullptr) : wire::toJson(smtp.senderEmail);
    json["password"] = wire::toJson(smtp.password);
    json["ssl"] = smtp.ssl;
    return json;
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
    EmailTemplate emailTemplate;
    emailTemplate.shopNumber = requireInt(json, "shop_number");
    const qint64 index = wire::requireInt(json, "category");
    const std::optional<EmailCategory> category = emailCategoryFromIndex(index);
    if (!category)
        throw wire::ReadError("key \"category\": no e-mail category has the index " + std::to_string(index));
    emailTemplate.category = *category;
    emailTemplate.subject = wire::requireString(json, "subject");
    emailTemplate.content = wire::requireString(json, "content");
    return emailTemplate;
}

nlohmann::ordered_json emailTemplateToJson(const EmailTemplate &emailTemplate)
{
    Json json = Json::object();
    json["shop_number"] = emailTemplate.shopNumber;
    json["category"] = emailCategoryIndex(emailTemplate.category);
    json["subject"] = wire::toJson(emailTemplate.subject);
    json["content"] = wire::toJson(emailTemplate.content);
    return json;
}

ShopNotice shopNoticeFromJson(const nlohmann::ordered_json &json)
{
    QString id = wire::requireString(json, "shop_notice_id");
    const int shopNumber = requireInt(json, "shop_number");
    // Group ids may arrive as numbers.
    QStringList groups = wire::listOr<QString>(json, "group_ids", &wire::textForm);
    return ShopNotice(std::move(id), shopNumber, std::move(groups), wire::stringOr(json, "message"),
                      wire::boolOr(json, "error_based", false));
}

nlohmann::ordered_json shopNoticeToJson(const ShopNotice &notice)
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "shop_notice_id", notice.shopNoticeId());
    json["shop_number"] = notice.shopNumber();
    json["group_ids"] = wire::toJson(notice.groups());
    json["message"] = wire::toJson(notice.message());
    json["error_based"] = notice.errorBased();
    return json;
}

ChecklistItem checklistItemFromJson(const nlohmann::ordered_json &json)
{
    QString id = wire::requireString(json, "checklist_item_id");
    const int shopNumber = requireInt(json, "shop_number");
    return ChecklistItem(std::move(id), shopNumber, wire::requireString(json, "criteria"));
}

nlohmann::ordered_json checklistItemToJson(const ChecklistItem &item)
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "checklist_item_id", item.checklistItemId());
    json["shop_number"] = item.shopNumber();
    json["criteria"] = wire::toJson(item.criteria());
    return json;
}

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
    if (!category)
        throw wire::ReadError("key \"category\": no extra field category has the index " + std::to_string(index));
    field.category = *category;
    field.required = wire::boolOr(json, "required", false);
    const auto options = json.find("options");
    if (options != json.end() && !options->is_null())
        field.options = wire::stringListOr(json, "options");
    field.printField = wire::requireBool(json, "print_field");
    field.exportField = wire::boolOr(json, "export_field", false);
    return field;
}

nlohmann::ordered_json extraFieldToJson(const ExtraField &field)
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "extra_field_id", field.extraFieldId);
    json["shop_number"] = field.shopNumber;
    json["domain"] = wire::toJson(field.domain);
    json["field_name"] = wire::toJson(field.fieldName);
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
    return ShopAdditionalPdf(std::move(id), shopNumber, std::move(fileName), wire::optionalString(json, "file_url"),
                             wire::optionalString(json, "display_name"));
}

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
    if (!version.createdAt.isValid())
        throw wire::ReadError("key \"created_at\": not an ISO-8601 date: " + createdAt.toStdString());
    version.availableIos = wire::requireBool(json, "available_ios");
    version.availableAndroid = wire::requireBool(json, "available_android");
    version.availableMacos = wire::requireBool(json, "available_macos");
    version.availableWindows = wire::requireBool(json, "available_windows");
    version.availableWeb = wire::requireBool(json, "available_web");
    return version;
}

PublicCalendarTimeSlot publicCalendarTimeSlotFromJson(const nlohmann::ordered_json &json)
{
    PublicCalendarTimeSlot slot;
    slot.publicCalendarTimeSlotId = wire::requireString(json, "public_calendar_time_slot_id");
    slot.branchNumber = requireInt(json, "branch_number");
    slot.weekday = requireInt(json, "weekday");
    slot.startTime = wire::requireDateTime(json, "start_time");
    slot.endTime = wire::requireDateTime(json, "end_time");
    slot.durationMinutes = requireInt(json, "duration_minutes");
    return slot;
}

nlohmann::ordered_json publicCalendarTimeSlotToJson(const PublicCalendarTimeSlot &slot)
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "public_calendar_time_slot_id", slot.publicCalendarTimeSlotId);
    json["branch_number"] = slot.branchNumber;
    json["weekday"] = slot.weekday;
    json["start_time"] = wire::toJson(formatAsHeld(slot.startTime));
    json["end_time"] = wire::toJson(formatAsHeld(slot.endTime));
    json["duration_minutes"] = slot.durationMinutes;
    return json;
}
