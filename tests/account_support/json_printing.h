#pragma once

// Lets QtTest compare and print wire JSON values and use them as `_data()` columns.

#include <cstring>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include <QMetaType>
#include <QStringList>

Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace nlohmann {

inline char *toString(const ordered_json &value)
{
    const std::string text = value.dump();
    char *copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace nlohmann

// QCOMPARE cannot take JSON values: their implicit conversions make QtTest's overloads ambiguous.
#define COMPARE_JSON(actual, expected)                                                                                 \
    do {                                                                                                               \
        const nlohmann::ordered_json actualValue_ = (actual);                                                          \
        const nlohmann::ordered_json expectedValue_ = (expected);                                                      \
        QVERIFY2(actualValue_ == expectedValue_, (actualValue_.dump() + " != " + expectedValue_.dump()).c_str());      \
    } while (false)

// The keys of a JSON object in their written order.
inline QStringList jsonKeys(const nlohmann::ordered_json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

inline QStringList keyList(std::initializer_list<const char *> keys)
{
    QStringList list;
    for (const char *key : keys)
        list << QString::fromLatin1(key);
    return list;
}
