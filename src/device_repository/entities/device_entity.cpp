/*
 * Converts a catalogue device between its JSON form and the entity. Reading accepts several shapes
 * of "tags" and brings them to one list; writing always produces a single text or null. Blank tags
 * are dropped in both directions, and an empty image address is treated as none.
 */
#include "device_repository/entities/device_entity.h"

#include "core/json/wire_lists.h"

namespace {

// A missing or null "tags" gives an empty list, while a number or an object is refused with its
// type named.
QStringList readTags(const wire::Json &json)
{
    const auto it = json.find("tags");
    QStringList tags;
    if (it == json.end() || it->is_null()) {
        return tags;
    } else if (it->is_string()) {
        QString text = wire::asString(*it, "key \"tags\"");
        // "{Akku, Display}" loses its braces and is split into "Akku" and "Display". "{}" becomes
        // an empty text, which splits into one empty entry; the filter at the end removes it.
        text.remove(u'{').remove(u'}');
        tags = text.split(QStringLiteral(", "));
    } else if (it->is_array()) {
        tags = wire::stringListOr(json, "tags");
    } else {
        throw wire::ReadError(std::string("key \"tags\": expected a list or a text, got ") + it->type_name());
    }
    tags.removeIf([](const QString &tag) { return tag.trimmed().isEmpty(); });
    return tags;
}

} // namespace

DeviceEntity DeviceEntity::fromJson(const nlohmann::ordered_json &json)
{
    DeviceEntity entity;
    entity.group = wire::requireString(json, "group_name");
    entity.manufacturer = Manufacturer::fromJson(wire::requireObject(json, "manufacturer"));
    entity.model = wire::requireString(json, "model");
    entity.errorPrices = wire::listOr<ErrorPrice>(json, "error_prices", &ErrorPrice::fromJson);
    entity.tags = readTags(json);
    entity.imageUrl = wire::optionalString(json, "image_url");
    // Makes "no image" a single state, so entities with an empty and a missing address compare
    // equal.
    if (entity.imageUrl && entity.imageUrl->isEmpty())
        entity.imageUrl.reset();
    entity.deviceId = wire::requireString(json, "device_id");
    return entity;
}

nlohmann::ordered_json DeviceEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    // Outer blanks are cut off on writing only, so " Tablet " is sent as "Tablet" while the entity
    // keeps its text.
    json["group_name"] = wire::toJson(group.trimmed());
    json["manufacturer"] = manufacturer.toJson();
    json["model"] = wire::toJson(model);

    wire::Json prices = wire::Json::array();
    for (const ErrorPrice &price : errorPrices) {
        if (!price.isUnpriced())
            prices.push_back(price.toJson());
    }
    json["error_prices"] = std::move(prices);

    QStringList kept = tags;
    kept.removeIf([](const QString &tag) { return tag.trimmed().isEmpty(); });
    // Joins with the same ", " at which readTags() splits.
    json["tags"] = kept.isEmpty() ? wire::Json(nullptr) : wire::toJson(kept.join(QStringLiteral(", ")));

    json["image_url"] = imageUrl && !imageUrl->isEmpty() ? wire::toJson(*imageUrl) : wire::Json(nullptr);
    wire::putUnlessEmpty(json, "device_id", deviceId);
    return json;
}
