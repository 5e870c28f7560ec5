#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

// A nested wire object kept exactly as the backend sent it, for records whose own type lives in a
// package that does not exist yet. It compares by value and writes back unchanged, so a round trip
// loses nothing; replace it by the real record once that package is there.
class RawRecord {
public:
    RawRecord();
    // Throws wire::ReadError unless `object` is a JSON object.
    static RawRecord fromJson(const nlohmann::ordered_json &object);
    nlohmann::ordered_json toJson() const;

    bool operator==(const RawRecord &other) const;

private:
    std::shared_ptr<const nlohmann::ordered_json> m_object; // never null; shared because immutable
};
