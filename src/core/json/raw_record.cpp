#include "core/json/raw_record.h"

#include "core/json/wire.h"

RawRecord::RawRecord()
    : m_object(std::make_shared<const wire::Json>(wire::Json::object()))
{
}

RawRecord RawRecord::fromJson(const nlohmann::ordered_json &object)
{
    if (!object.is_object())
        throw wire::ReadError(std::string("expected an object, got ") + object.type_name());
    RawRecord record;
    record.m_object = std::make_shared<const wire::Json>(object);
    return record;
}

nlohmann::ordered_json RawRecord::toJson() const
{
    return *m_object;
}

bool RawRecord::operator==(const RawRecord &other) const
{
    return m_object == other.m_object || *m_object == *other.m_object;
}
