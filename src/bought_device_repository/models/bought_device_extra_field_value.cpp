#include "bought_device_repository/models/bought_device_extra_field_value.h"

#include <QLocale>

#include "core/json/wire.h"
#include "core/utils/german_number.h"
#include "shop_repository/entities/shop_sub_records_json.h"

using wire::Json;

namespace {

// The text form of any JSON value: texts as they are, everything else as written in JSON.
QString extraFieldText(const Json &value)
{
    if (value.is_string())
        return wire::toQString(value.get_ref<const std::string &>());
    return wire::toQString(value.dump());
}

bool isOne(const Json &value)
{
    return value.is_number() && value.get<double>() == 1.0;
}

// "true" in any case, and the German "ja" and "1" the purchase form and older data write.
bool isTrueText(const Json &value)
{
    if (value.is_null())
        return false;
    const QString text = extraFieldText(value).trimmed().toLower();
    return text == u"true" || text == u"ja" || text == u"1";
}

} // namespace

BoughtDeviceExtraFieldValue BoughtDeviceExtraFieldValue::fromJson(const Json &json)
{
    BoughtDeviceExtraFieldValue result;
    result.extraField = extraFieldFromJson(wire::requireObject(json, "extra_field"));
    const auto it = json.find("value");
    const Json raw = it == json.end() ? Json(nullptr) : *it;

    switch (result.extraField.category) {
    case ExtraFieldCategory::text:
    case ExtraFieldCategory::multiline:
        result.value = raw.is_null() ? QString() : extraFieldText(raw);
        break;
    case ExtraFieldCategory::select:
        if (raw.is_string())
            result.value = extraFieldText(raw);
        break;
    case ExtraFieldCategory::toggle:
        result.value = (raw.is_boolean() && raw.get<bool>()) || isOne(raw) || isTrueText(raw);
        break;
    case ExtraFieldCategory::money: {
        if (raw.is_null())
            break;
        if (raw.is_number()) {
            result.value = raw.get<double>();
            break;
        }
        // A text that is no amount is kept as it came, so saving the device writes it back unchanged.
        const QString text = extraFieldText(raw);
        if (const std::optional<double> amount = parseStoredNumber(text))
            result.value = *amount;
        else
            result.value = text;
        break;
    }
    }
    return result;
}

Json BoughtDeviceExtraFieldValue::toJson() const
{
    Json json = Json::object();
    json["extra_field_id"] = wire::toStd(extraField.extraFieldId);
    if (const auto *text = std::get_if<QString>(&value)) {
        json["value"] = wire::toStd(*text);
    } else if (const auto *flag = std::get_if<bool>(&value)) {
        json["value"] = *flag ? "true" : "false";
    } else if (const auto *amount = std::get_if<double>(&value)) {
        QString number = QString::number(*amount, 'g', QLocale::FloatingPointShortest);
        if (!number.contains(u'.') && !number.contains(u'e') && !number.contains(u'n') && !number.contains(u'i'))
            number += QStringLiteral(".0");
        json["value"] = wire::toStd(number);
    } else {
        json["value"] = nullptr;
    }
    return json;
}
