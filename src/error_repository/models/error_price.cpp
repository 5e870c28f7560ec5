#include "error_repository/models/error_price.h"

#include "core/json/wire.h"
#include "error_repository/entities/error_entity.h"

namespace {

bool isZeroOrNone(std::optional<double> price)
{
    return !price || *price == 0;
}

// Formatting with two decimals and reading the text back, so the written value is exactly what a
// person would read off the price.
wire::Json roundedPrice(std::optional<double> price)
{
    if (!price)
        return nullptr;
    return QString::number(*price, 'f', 2).toDouble();
}

} // namespace

ErrorPrice ErrorPrice::copyWith(std::optional<double> priceB2c, std::optional<double> priceB2b,
                                std::optional<bool> enabled) const
{
    ErrorPrice copy = *this;
    if (priceB2c)
        copy.priceB2c = priceB2c;
    if (priceB2b)
        copy.priceB2b = priceB2b;
    if (enabled)
        copy.enabled = *enabled;
    return copy;
}

bool ErrorPrice::isUnpriced() const
{
    // A business price alone is a price too: dropping the entry would lose it.
    return enabled && isZeroOrNone(priceB2c) && isZeroOrNone(priceB2b);
}

ErrorPrice ErrorPrice::fromJson(const nlohmann::ordered_json &json)
{
    return {Error::fromEntity(ErrorEntity::fromJson(wire::requireObject(json, "error"))),
            wire::optionalDouble(json, "price_b2c"), wire::optionalDouble(json, "price_b2b"),
            wire::requireBool(json, "enabled")};
}

nlohmann::ordered_json ErrorPrice::toJson() const
{
    wire::Json json = wire::Json::object();
    json["error"] = error.toEntity().toJson();
    json["price_b2c"] = roundedPrice(priceB2c);
    json["price_b2b"] = roundedPrice(priceB2b);
    json["enabled"] = enabled;
    return json;
}
