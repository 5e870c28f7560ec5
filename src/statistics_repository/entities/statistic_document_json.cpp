/*
 * Builds a StatisticDocument from the backend's JSON object. Lists pass through one common reader
 * that checks their shape and hands each item to a small function for its record type, while
 * single figures are first unwrapped from the list around them. Counts are read leniently and
 * mostly fall back to 0, whereas amounts and the structure itself are strict and throw. The
 * helpers pass pointers into the JSON being read, so these are valid only while it lives, and the
 * errors raised for a key name that key.
 */
#include "statistics_repository/entities/statistic_document_json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <QRegularExpression>

#include "core/json/wire.h"
#include "user_repository/entities/user_entity.h"

namespace {

using wire::Json;

std::string quoted(std::string_view key)
{
    return "key \"" + std::string(key) + "\"";
}

// The backend's number formatting varies between 12, 12.0 and "12"; all three mean twelve. A value
// that is no whole number reads 0; a whole number too large for a count fails the document naming
// `key`, because a figure silently replaced would be wrong on the dashboard.
int countOf(const Json *value, std::string_view key)
{
    // A null pointer means that the key was absent. A JSON null is neither number nor text and
    // reaches the final return, so it reads 0 too.
    if (!value)
        return 0;
    if (value->is_number()) {
        // Truncation tells whole numbers from fractions: 12.5 becomes 12, differs and reads 0,
        // while 12.0 stays equal and goes on to the integer conversion. Infinity and NaN are
        // sorted out first.
        if (value->is_number_float() &&
            (!std::isfinite(value->get<double>()) || std::trunc(value->get<double>()) != value->get<double>()))
            return 0;
        return wire::asInt32(*value, quoted(key));
    }
    if (value->is_string()) {
        const QString text = wire::toQString(value->get<std::string>());
        bool ok = false;
        // Parsing in 64 bits separates too large from unreadable. "3000000000" parses but exceeds
        // an int, so it falls through to the digit check and throws; "abc" fails both and reads 0.
        const qint64 count = text.toLongLong(&ok);
        if (ok && count >= std::numeric_limits<int>::min() && count <= std::numeric_limits<int>::max())
            return int(count);
        // Digits only, but too many of them: out of range rather than unreadable.
        static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
        if (digits.match(text.trimmed()).hasMatch())
            throw wire::ReadError(quoted(key) + ": " + text.toStdString() + " is out of range");
    }
    return 0;
}

// Returns a pointer into `object`, or null when the key is absent. A key holding JSON null gives a
// valid pointer to a null value, which is why callers test for both.
const Json *find(const Json &object, std::string_view key)
{
    const auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

int countAt(const Json &object, std::string_view key)
{
    return countOf(find(object, key), key);
}

// A JSON number; 0 when absent or null.
double amountAt(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return 0;
    // Unlike a count, an amount sent as text is refused: "12.5" throws here instead of reading 0.
    if (!value->is_number())
        throw wire::ReadError(quoted(key) + ": expected a number, got " + value->type_name());
    return value->get<double>();
}

// Reads the list under `key` in its given order, calling `read` for each item. `Record` can't be
// deduced from the arguments, so callers name it. One bad item fails the whole list; nothing is
// skipped.
template <typename Record, typename Read> QList<Record> listAt(const Json &json, std::string_view key, Read read)
{
    const Json *list = find(json, key);
    if (!list || list->is_null())
        return {};
    if (!list->is_array())
        throw wire::ReadError(quoted(key) + ": expected a list, got " + list->type_name());
    QList<Record> records;
    records.reserve(qsizetype(list->size()));
    for (const Json &item : *list) {
        // A null item is no object either and throws, so `read` can rely on getting an object.
        if (!item.is_object())
            throw wire::ReadError(quoted(key) + ": expected objects in the list, got " + item.type_name());
        records.append(read(item));
    }
    return records;
}

// The single figures come as {"key": [{"key": value}]}; every missing level means 0.
const Json *singleFigure(const Json &json, std::string_view key)
{
    // For {"open_invoices_count": [{"open_invoices_count": 7}]} this ends at the 7. Only the first
    // list item is looked at. The result may still point to a JSON null, which callers have to
    // handle.
    const Json *outer = find(json, key);
    if (!outer || outer->is_null())
        return nullptr;
    if (!outer->is_array())
        throw wire::ReadError(quoted(key) + ": expected a list, got " + outer->type_name());
    if (outer->empty() || outer->front().is_null())
        return nullptr;
    if (!outer->front().is_object())
        throw wire::ReadError(quoted(key) + ": expected an object in the list, got " + outer->front().type_name());
    return find(outer->front(), key);
}

// Makes an item reader for one kind of monthly record, so kinds that differ only in their figure's
// key share the code.
template <typename Monthly> auto monthlyCount(std::string_view figureKey)
{
    // The lambda keeps a view of the key, not a copy, so the key's text must outlive it; the
    // callers pass string literals.
    return [figureKey](const Json &item) {
        Monthly record;
        record.month = countAt(item, "month");
        record.value = countAt(item, figureKey);
        return record;
    };
}

UserStat userStatFromJson(const Json &item)
{
    UserStat stat;
    // The user is required: a worker without a readable one fails the document, while a missing
    // repair count just reads 0.
    stat.user = User::fromEntity(UserEntity::fromJson(wire::requireObject(item, "user")));
    stat.repairs = countAt(item, "repairs");
    return stat;
}

MonthlyIncome monthlyIncomeFromJson(const Json &item)
{
    MonthlyIncome income;
    income.month = countAt(item, "month");
    // Income may have cents, so it is read as an amount; countAt would turn 99.5 into 0.
    income.value = amountAt(item, "total_income");
    return income;
}

MostCommonError mostCommonErrorFromJson(const Json &item)
{
    // The braces fill the members in declaration order, here and in the two readers below, so
    // reordering a struct's members affects these lines.
    return {wire::stringOr(item, "name"), countAt(item, "repair_count")};
}

MostCommonZip mostCommonZipFromJson(const Json &item)
{
    return {wire::stringOr(item, "plz"), countAt(item, "customer_count")};
}

MostCommonManufacturer mostCommonManufacturerFromJson(const Json &item)
{
    return {wire::stringOr(item, "manufacturer"), countAt(item, "repair_count")};
}

} // namespace

StatisticDocument statisticDocumentFromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw wire::ReadError(std::string("expected an object, got ") + json.type_name());
    StatisticDocument document;
    document.userStats = listAt<UserStat>(json, "user_stats", userStatFromJson);
    // A stable sort keeps the backend's order among equals: repairs of 3, 5, 3 become 5, 3, 3 with
    // the two threes in their old sequence.
    std::stable_sort(document.userStats.begin(), document.userStats.end(),
                     [](const UserStat &left, const UserStat &right) { return left.repairs > right.repairs; });
    document.monthlyCustomerCounts = listAt<MonthlyCustomerCount>(
        json, "monthly_customer_counts", monthlyCount<MonthlyCustomerCount>("new_customer_count"));
    document.monthlyJobCounts =
        listAt<MonthlyJobCount>(json, "monthly_job_counts", monthlyCount<MonthlyJobCount>("new_job_count"));
    document.monthlyRealizedCounts = listAt<MonthlyRealizedJobCount>(
        json, "monthly_realized_counts", monthlyCount<MonthlyRealizedJobCount>("repaired_job_count"));
    document.monthlyIncome = listAt<MonthlyIncome>(json, "monthly_income", monthlyIncomeFromJson);
    document.openInvoicesCount = countOf(singleFigure(json, "open_invoices_count"), "open_invoices_count");
    // An absent or null sum leaves the default of 0. The type check is repeated here because
    // amountAt looks up a key itself and can't take the unwrapped value.
    if (const Json *sum = singleFigure(json, "open_invoices_sum"); sum && !sum->is_null()) {
        if (!sum->is_number())
            throw wire::ReadError(quoted("open_invoices_sum") + ": expected a number, got " + sum->type_name());
        document.openInvoicesSum = sum->get<double>();
    }
    document.warningPartsCount = countOf(singleFigure(json, "warning_parts_count"), "warning_parts_count");
    document.mostCommonErrors = listAt<MostCommonError>(json, "most_common_errors", mostCommonErrorFromJson);
    document.mostCommonZips = listAt<MostCommonZip>(json, "most_common_zips", mostCommonZipFromJson);
    document.mostCommonManufacturers =
        listAt<MostCommonManufacturer>(json, "most_common_manufacturers", mostCommonManufacturerFromJson);
    return document;
}
