/*
 * Maps the JSON record of a part to PartEntity and back through one table, partFields, used by
 * both directions. Keys marked keepDefault may be missing: without "warn_at" a part keeps the
 * warning level 3 from PartData. The availability needs its own converter, PartStatusIndex,
 * because it travels as a number.
 */
#include "part_repository/entities/part_entity.h"

#include "core/json/wire_fields.h"
#include "device_repository/entities/device_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"

namespace {

// Converts between the enum and its position, so reordering PartAvailabilityStatus would change
// the meaning of the records.
struct PartStatusIndex : wire::NoneWhenAbsent<PartStatusIndex, PartAvailabilityStatus> {
    static PartAvailabilityStatus require(const wire::Json &json, const char *key)
    {
        const qint64 index = wire::requireInt(json, key);
        // Checked before the cast, which would accept any number: 1 becomes warning, 3 raises
        // ReadError. The upper bound has to grow with the enum.
        if (index < 0 || index > 2)
            throw wire::ReadError("key \"part_status\": no status " + std::to_string(index));
        return PartAvailabilityStatus(index);
    }
    static wire::Json write(PartAvailabilityStatus status) { return int(status); }
};

using wire::field;
using wire::WhenAbsent;
using wire::Written;
using PartTax = wire::NestedVia<Tax, &taxFromJson, &taxToJson>;
// Devices that are no objects are refused by the device's own reader.
using PartDevices = wire::ListOf<wire::Nested<Device, DeviceEntity>, false>;

// The counts and the availability are the backend's: read, never written.
constexpr auto partFields = std::make_tuple(
    field<PartDevices>("devices", &PartData::devices, WhenAbsent::keepDefault),
    field("part_number", &PartData::partNumber), field("name", &PartData::name),
    field("description", &PartData::description, WhenAbsent::keepDefault), field("is_favorite", &PartData::favorite),
    field("storage", &PartData::storage, WhenAbsent::keepDefault), field("quality", &PartData::quality),
    field("price_b2c_gross", &PartData::priceBruttoB2C), field("price_b2b_net", &PartData::priceNettoB2B),
    field<PartTax>("tax", &PartData::tax), field("warn_at", &PartData::warnAt, WhenAbsent::keepDefault),
    field("service", &PartData::service), field("use_fractions", &PartData::useFractions),
    field("use_serial", &PartData::useSerial), field("available_count", &PartData::availableCount, Written::never),
    field<PartStatusIndex>("part_status", &PartData::partStatus, Written::never), field("color", &PartData::color),
    field("hide_empty", &PartData::hidden), field("sku", &PartEntity::sku));

} // namespace

// Reads into PartEntity rather than PartData because the table also fills sku, which only the
// entity has.
PartEntity PartEntity::fromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<PartEntity>(json, partFields);
}

// The table is walked again, but its Written::never entries, available_count and part_status, stay
// out of the result.
nlohmann::ordered_json PartEntity::toJson() const
{
    return wire::writeRecord(*this, partFields);
}
