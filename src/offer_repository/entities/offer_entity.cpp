/*
 * Translates offers between their JSON record and OfferEntity. A single table, offerFields, drives
 * both fromJson and toJson, so a key and its member are paired in one place.
 */
#include "offer_repository/entities/offer_entity.h"

#include "core/bloc/replace_if_given.h"
#include "core/json/wire_color.h"
#include "core/json/wire_fields.h"

using wire::Json;

namespace {

using wire::Color;
using wire::field;

// A record without disable_job_count is still read and keeps the false from OfferData. The Written
// flags concern toJson: background_image_url is read but not sent back.
constexpr auto offerFields =
    std::make_tuple(field("line_1", &OfferData::line1), field("line_2", &OfferData::line2),
                    field("line_3", &OfferData::line3), field<Color>("color_1", &OfferData::color1),
                    field<Color>("color_2", &OfferData::color2), field<Color>("text_color", &OfferData::textColor),
                    field("disable_job_count", &OfferData::disableJobCount, wire::WhenAbsent::keepDefault),
                    field("enabled", &OfferData::enabled), field("background_image", &OfferData::backgroundImage),
                    field("background_image_url", &OfferData::backgroundImageUrl, wire::Written::never),
                    field("offer_id", &OfferData::offerId, wire::Written::whenSet));

} // namespace

// Changes a copy, so the offer it is called on keeps its picture name.
Offer Offer::copyWith(std::optional<QString> newBackgroundImage) const
{
    Offer copy = *this;
    replaceIfGiven(copy.backgroundImage, std::move(newBackgroundImage));
    return copy;
}

OfferEntity OfferEntity::fromJson(const Json &json)
{
    return wire::readRecord<OfferEntity>(json, offerFields);
}

Json OfferEntity::toJson() const
{
    return wire::writeRecord(*this, offerFields);
}
