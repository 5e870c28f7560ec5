/*
 * Turns the value of an extra field into a typed variant and back. Reading goes by the field's
 * category and is lenient about the JSON type, while writing goes only by the type the variant
 * holds and sends text or null. The rules passed in affect the reading of toggles and the writing
 * of money.
 */
#include "shop_repository/entities/extra_field_value_json.h"

#include <QLocale>

#include "core/json/wire.h"
#include "core/utils/german_number.h"

using wire::Json;

namespace {

// "true" in any case, and the German "ja" and "1" that forms and older data write.
bool isTrueText(const Json &value)
{
    if (value.is_null())
        return false;
    const QString text = wire::textForm(value).trimmed().toLower();
    return text == u"true" || text == u"ja" || text == u"1";
}

bool isOne(const Json &value, ExtraFieldValueRules rules)
{
    if (rules.anyNumberOneIsOn)
        return value.is_number() && value.get<double>() == 1.0;
    // is_number_integer is false for 1.0, so only the whole number 1 passes here.
    return value.is_number_integer() && value.get<qint64>() == 1;
}

QString moneyText(double amount, ExtraFieldValueRules rules)
{
    // The shortest text that reads back as the same double: 12.5 gives "12.5" and 12.0 gives "12".
    QString number = QString::number(amount, 'g', QLocale::FloatingPointShortest);
    // With the rule on, "12" becomes "12.0". Exponent forms such as "1e+20" and the texts "nan"
    // and "inf" are left alone, as a suffix would spoil them.
    if (rules.moneyWithDecimal && !number.contains(u'.') && !number.contains(u'e') && !number.contains(u'n') &&
        !number.contains(u'i'))
        number += QStringLiteral(".0");
    return number;
}

} // namespace

ExtraFieldValueData extraFieldValueFromJson(ExtraFieldCategory category, const Json &record, ExtraFieldValueRules rules)
{
    const auto it = record.find("value");
    const Json raw = it == record.end() ? Json(nullptr) : *it;

    switch (category) {
    case ExtraFieldCategory::text:
    case ExtraFieldCategory::multiline:
        // Null becomes an empty text here, not monostate, so it is written back as "" rather than
        // null. A select field without a text value gives monostate and is written as null.
        return raw.is_null() ? QString() : wire::textForm(raw);
    case ExtraFieldCategory::select:
        if (raw.is_string())
            return wire::textForm(raw);
        return {};
    case ExtraFieldCategory::toggle:
        return (raw.is_boolean() && raw.get<bool>()) || isOne(raw, rules) || isTrueText(raw);
    case ExtraFieldCategory::money: {
        if (raw.is_null())
            return {};
        if (raw.is_number())
            return raw.get<double>();
        const QString text = wire::textForm(raw);
        if (const std::optional<double> amount = parseStoredNumber(text))
            return *amount;
        return text;
    }
    }
    // Reached only for a category value outside the cases above.
    return {};
}

Json extraFieldValueToJson(const QString &extraFieldId, const ExtraFieldValueData &value, ExtraFieldValueRules rules)
{
    Json json = Json::object();
    json["extra_field_id"] = wire::toStd(extraFieldId);
    if (const auto *text = std::get_if<QString>(&value))
        json["value"] = wire::toStd(*text);
    else if (const auto *flag = std::get_if<bool>(&value))
        json["value"] = *flag ? "true" : "false";
    else if (const auto *amount = std::get_if<double>(&value))
        json["value"] = wire::toStd(moneyText(*amount, rules));
    else
        json["value"] = nullptr;
    return json;
}
