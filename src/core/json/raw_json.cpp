#include "core/json/raw_json.h"

#include "core/json/wire.h"

RawJsonObject RawJsonObject::fromJson(const nlohmann::ordered_json &value, const char *what) {
    if (!value.is_object())
        throw wire::ReadError(std::string(what) + ": expected an object, got " + value.type_name());
    RawJsonObject raw;
    raw.m_text = wire::dump(value);
    return raw;
}

nlohmann::ordered_json RawJsonObject::toJson() const {
    if (m_text.isEmpty())
        return nlohmann::ordered_json::object();
    return wire::parse(m_text);
}
