#include "bought_device_repository/models/bought_device_extra_field_value.h"

#include <QLocale>

#include "core/json/wire.h"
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
        result.value = (raw.is_boolean() && raw.get<bool>()) || isOne(raw) ||
                       (!raw.is_null() && extraFieldText(raw).toLower() == QStringLiteral("true"));
        break;
    case ExtraFieldCategory::money: {
        if (raw.is_null())
            break;
        bool ok = false;
        const double amount = QLocale::c().toDouble(extraFieldText(raw).replace(u',', u'.'), &ok);
        if (ok)
            result.value = amount;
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
