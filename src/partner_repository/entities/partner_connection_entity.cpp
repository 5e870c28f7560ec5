/*
 * Translates a partner connection between the backend's JSON and its fields. On the wire a partner
 * is just its `use_case`: reading looks that key up in partnerConfigurations() and copies the
 * whole configuration found there, writing reduces it to the key again.
 */
#include "partner_repository/entities/partner_connection_entity.h"

#include <algorithm>

#include "core/json/wire.h"

namespace {

// The backend fills these in once the partner has reported them.
const QString notYetKnown = QStringLiteral("will be added later");

} // namespace

PartnerConnectionEntity PartnerConnectionEntity::fromJson(const nlohmann::ordered_json &json)
{
    PartnerConnectionEntity entity;
    const QString useCase = wire::requireString(json, "use_case");
    const QList<PartnerConfiguration> &known = partnerConfigurations();
    const auto partner = std::find_if(known.cbegin(), known.cend(), [&](const PartnerConfiguration &candidate) {
        return candidate.useCase == useCase;
    });
    // Must come before the dereference below: cend() points at no element.
    if (partner == known.cend())
        throw wire::ReadError("key \"use_case\": unknown partner \"" + wire::toStd(useCase) + "\"");
    entity.configuration = *partner;
    entity.userId = wire::stringOr(json, "user_id", notYetKnown);
    entity.accessExpires = wire::requireDateTime(json, "access_expires");
    entity.refreshExpires = wire::requireDateTime(json, "refresh_expires");
    entity.connectionId = wire::stringOr(json, "connection_id", notYetKnown);
    return entity;
}

// Keys come out in the order they are set here, as ordered_json keeps insertion order. An id that
// was missing when read goes out as its placeholder text, not as an absent key.
nlohmann::ordered_json PartnerConnectionEntity::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["use_case"] = wire::toJson(configuration.useCase);
    json["user_id"] = wire::toJson(userId);
    json["access_expires"] = wire::toJson(wire::formatDateTime(accessExpires));
    json["refresh_expires"] = wire::toJson(wire::formatDateTime(refreshExpires));
    json["connection_id"] = wire::toJson(connectionId);
    return json;
}
