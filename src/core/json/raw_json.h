#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>

// A nested record that this program passes through without reading it: kept as the compact JSON text
// the backend sent, so that it goes back unchanged (same keys, same order, 12 stays 12 and 12.0 stays
// 12.0). Compares by that text.
class RawJsonObject {
public:
    RawJsonObject() = default;

    // Throws wire::ReadError when `value` is not a JSON object; `what` names the value in the error.
    static RawJsonObject fromJson(const nlohmann::ordered_json &value, const char *what = "value");
    nlohmann::ordered_json toJson() const;

    const QByteArray &text() const { return m_text; }
    bool operator==(const RawJsonObject &) const = default;

private:
    QByteArray m_text;
};
