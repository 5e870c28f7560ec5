/*
 * Reads and writes a picture's record through one table of keys and members; the rows also settle
 * which values are written back.
 */
#include "bought_device_repository/models/bought_device_image.h"

#include "core/json/wire_fields.h"

using wire::Json;

namespace {

// The bytes have no row, so a picture read from JSON carries none. The address is read but not
// written, so a round trip through toJson loses it.
constexpr auto boughtDeviceImageFields = std::make_tuple(
    wire::field("bought_device_image_id", &BoughtDeviceImage::boughtDeviceImageId, wire::Written::whenSet),
    wire::field("bought_device_id", &BoughtDeviceImage::boughtDeviceId, wire::Written::whenSet),
    wire::field("image", &BoughtDeviceImage::image),
    wire::field("image_url", &BoughtDeviceImage::imageUrl, wire::Written::never));

} // namespace

BoughtDeviceImage BoughtDeviceImage::fromJson(const Json &json)
{
    return wire::readRecord<BoughtDeviceImage>(json, boughtDeviceImageFields);
}

Json BoughtDeviceImage::toJson() const
{
    return wire::writeRecord(*this, boughtDeviceImageFields);
}
