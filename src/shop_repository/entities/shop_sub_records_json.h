#pragma once

// Wire forms of the records the shop record nests. Each reader throws wire::ReadError for a missing
// required key, a wrong type or an enumeration index out of range; each writer gives the keys in the
// record's order and leaves out an empty record id, so that the backend assigns one.

#include <nlohmann/json_fwd.hpp>

#include "shop_repository/models/available_version.h"
#include "shop_repository/models/checklist_item.h"
#include "shop_repository/models/email_template.h"
#include "shop_repository/models/extra_field.h"
#include "shop_repository/models/number_circles.h"
#include "shop_repository/models/public_calendar_time_slot.h"
#include "shop_repository/models/shop_additional_pdf.h"
#include "shop_repository/models/shop_details.h"
#include "shop_repository/models/shop_email_settings.h"
#include "shop_repository/models/shop_files.h"
#include "shop_repository/models/shop_notice.h"
#include "shop_repository/models/shop_smtp.h"
#include "shop_repository/models/tax.h"

ShopDetails shopDetailsFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json shopDetailsToJson(const ShopDetails &details);

// "job_number" is written as decimal text, the other numbers as integers.
NumberCircles numberCirclesFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json numberCirclesToJson(const NumberCircles &circles);

ShopFiles shopFilesFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json shopFilesToJson(const ShopFiles &files);

// A sender address of blanks only is written as null.
ShopSmtp shopSmtpFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json shopSmtpToJson(const ShopSmtp &smtp);

ShopEmailSettings shopEmailSettingsFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json shopEmailSettingsToJson(const ShopEmailSettings &settings);

EmailTemplate emailTemplateFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json emailTemplateToJson(const EmailTemplate &emailTemplate);

// Every element of "group_ids" is taken in its text form (the number 12 becomes "12").
ShopNotice shopNoticeFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json shopNoticeToJson(const ShopNotice &notice);

ChecklistItem checklistItemFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json checklistItemToJson(const ChecklistItem &item);

ExtraField extraFieldFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json extraFieldToJson(const ExtraField &field);

// Any JSON number is taken as a double; the rate is always written as a floating-point number.
Tax taxFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json taxToJson(const Tax &tax);

// Written with its id (when not empty), "file_name" and "display_name" only.
ShopAdditionalPdf shopAdditionalPdfFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json shopAdditionalPdfToJson(const ShopAdditionalPdf &pdf);

// Read only; "created_at" is kept as sent, not converted to local time.
AvailableVersion availableVersionFromJson(const nlohmann::ordered_json &json);

// Start and end are read into local time and written as held: a local time without zone designator
// ("2000-01-01T09:00:00.000"), a UTC time with "Z".
PublicCalendarTimeSlot publicCalendarTimeSlotFromJson(const nlohmann::ordered_json &json);
nlohmann::ordered_json publicCalendarTimeSlotToJson(const PublicCalendarTimeSlot &slot);
