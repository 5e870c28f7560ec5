#include "job_repository/models/external_kva.h"

#include "core/json/wire.h"

using wire::Json;

ExternalKVA ExternalKVA::fromJson(const Json &json)
{
    ExternalKVA kva;
    kva.kvaPrice = wire::requireDouble(json, "kva_price");
    kva.kvaDescription = wire::requireString(json, "kva_description");
    kva.email = wire::requireString(json, "email");
    kva.telephone = wire::optionalString(json, "telephone");
    kva.accepted = wire::optionalBool(json, "accepted");
    kva.kvaNet = wire::boolOr(json, "kva_net", true);
    kva.jobNumber = wire::requireString(json, "job_number");
    kva.version = wire::intOr(json, "version", 0);
    kva.externalKvaId = wire::requireString(json, "external_kva_id");
    return kva;
}

Json ExternalKVA::toJson() const
{
    Json json = Json::object();
    json["kva_price"] = kvaPrice;
    json["kva_description"] = wire::toStd(kvaDescription);
    json["email"] = wire::toStd(email);
    json["telephone"] = wire::toJson(telephone);
    json["accepted"] = accepted ? Json(*accepted) : Json(nullptr);
    json["kva_net"] = kvaNet;
    json["version"] = version;
    json["job_number"] = wire::toStd(jobNumber);
    json["external_kva_id"] = wire::toStd(externalKvaId);
    json["$id"] = wire::toStd(externalKvaId);
    return json;
}
