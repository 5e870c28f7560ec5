#include "bought_device_repository/models/bought_device_image.h"

#include "core/json/wire.h"

using wire::Json;

BoughtDeviceImage BoughtDeviceImage::fromJson(const Json &json)
{
    BoughtDeviceImage image;
    image.boughtDeviceImageId = wire::requireString(json, "bought_device_image_id");
    image.boughtDeviceId = wire::requireString(json, "bought_device_id");
    image.image = wire::requireString(json, "image");
    image.imageUrl = wire::optionalString(json, "image_url");
    return image;
}

Json BoughtDeviceImage::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "bought_device_image_id", boughtDeviceImageId);
    wire::putUnlessEmpty(json, "bought_device_id", boughtDeviceId);
    json["image"] = wire::toStd(image);
    return json;
}
