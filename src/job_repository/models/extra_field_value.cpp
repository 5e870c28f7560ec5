#include "job_repository/models/extra_field_value.h"

#include "core/json/wire.h"
#include "core/utils/german_number.h"
#include "shop_repository/entities/shop_sub_records_json.h"

using wire::Json;

namespace {

// The text form of any JSON value: texts as they are, everything else as written in JSON.
QString textForm(const Json &value)
{
    if (value.is_string())
        return wire::toQString(value.get_ref<const std::string &>());
    return wire::toQString(value.dump());
}

// "true" in any case, and the German "ja" and "1" that older data and forms write.
bool isTrueText(const Json &value)
{
    if (value.is_null())
        return false;
    const QString text = textForm(value).trimmed().toLower();
    return text == u"true" || text == u"ja" || text == u"1";
}

} // namespace

ExtraFieldValue ExtraFieldValue::fromJson(const Json &json)
{
    ExtraFieldValue result;
    result.extraField = extraFieldFromJson(wire::requireObject(json, "extra_field"));
    const auto it = json.find("value");
    const Json raw = it == json.end() ? Json(nullptr) : *it;

    switch (result.extraField.category) {
    case ExtraFieldCategory::text:
    case ExtraFieldCategory::multiline:
        result.value = raw.is_null() ? QString() : textForm(raw);
        break;
    case ExtraFieldCategory::select:
        if (raw.is_string())
            result.value = textForm(raw);
        break;
    case ExtraFieldCategory::toggle:
        result.value = (raw.is_boolean() && raw.get<bool>()) || (raw.is_number_integer() && raw.get<qint64>() == 1) ||
                       isTrueText(raw);
        break;
    case ExtraFieldCategory::money: {
        if (raw.is_null())
            break;
        if (raw.is_number()) {
            result.value = raw.get<double>();
            break;
        }
        // A text that is no amount is kept as it came, so saving the job writes it back unchanged.
        const QString text = textForm(raw);
        if (const std::optional<double> amount = parseStoredNumber(text))
            result.value = *amount;
        else
            result.value = text;
        break;
    }
    }
    return result;
}

Json ExtraFieldValue::toJson() const
{
    Json json = Json::object();
    json["extra_field_id"] = wire::toStd(extraField.extraFieldId);
    if (const auto *text = std::get_if<QString>(&value))
        json["value"] = wire::toStd(*text);
    else if (const auto *flag = std::get_if<bool>(&value))
        json["value"] = *flag ? "true" : "false";
    else if (const auto *amount = std::get_if<double>(&value))
        json["value"] = wire::toStd(QString::number(*amount, 'g', QLocale::FloatingPointShortest));
    else
        json["value"] = nullptr;
    return json;
}
