#include "offer_repository/entities/offer_entity.h"

#include "core/bloc/replace_if_given.h"
#include "core/json/wire_color.h"

using wire::Json;

Offer Offer::copyWith(std::optional<QString> newBackgroundImage) const
{
    Offer copy = *this;
    replaceIfGiven(copy.backgroundImage, std::move(newBackgroundImage));
    return copy;
}

OfferEntity OfferEntity::fromJson(const Json &json)
{
    OfferEntity entity;
    entity.line1 = wire::requireString(json, "line_1");
    entity.line2 = wire::requireString(json, "line_2");
    entity.line3 = wire::requireString(json, "line_3");
    entity.color1 = wire::requireColor(json, "color_1");
    entity.color2 = wire::requireColor(json, "color_2");
    entity.textColor = wire::requireColor(json, "text_color");
    entity.disableJobCount = wire::boolOr(json, "disable_job_count", false);
    entity.backgroundImage = wire::optionalString(json, "background_image");
    entity.backgroundImageUrl = wire::optionalString(json, "background_image_url");
    entity.enabled = wire::requireBool(json, "enabled");
    entity.offerId = wire::requireString(json, "offer_id");
    return entity;
}

Json OfferEntity::toJson() const
{
    Json json = Json::object();
    json["line_1"] = wire::toStd(line1);
    json["line_2"] = wire::toStd(line2);
    json["line_3"] = wire::toStd(line3);
    json["color_1"] = wire::colorToJson(color1);
    json["color_2"] = wire::colorToJson(color2);
    json["text_color"] = wire::colorToJson(textColor);
    json["disable_job_count"] = disableJobCount;
    json["enabled"] = enabled;
    json["background_image"] = wire::toJson(backgroundImage);
    wire::putUnlessEmpty(json, "offer_id", offerId);
    return json;
}
