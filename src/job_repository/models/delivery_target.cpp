#include "job_repository/models/delivery_target.h"

#include "core/json/wire.h"

using wire::Json;

DeliveryTarget DeliveryTarget::fromJson(const Json &json)
{
    DeliveryTarget target;
    target.deliveryTargetId = wire::requireString(json, "delivery_target_id");
    target.company = wire::requireString(json, "company");
    target.contactPerson = wire::optionalString(json, "contact_person");
    target.street = wire::requireString(json, "street");
    target.plzCity = wire::requireString(json, "plz_city");
    return target;
}

Json DeliveryTarget::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "delivery_target_id", deliveryTargetId);
    json["company"] = wire::toStd(company);
    json["contact_person"] = wire::toJson(contactPerson);
    json["street"] = wire::toStd(street);
    json["plz_city"] = wire::toStd(plzCity);
    return json;
}

QString DeliveryTarget::toString() const
{
    QString text = company;
    if (contactPerson && !contactPerson->isEmpty())
        text += QStringLiteral("   ") + *contactPerson;
    return text + QStringLiteral("   ") + street + u' ' + plzCity;
}

bool DeliveryTarget::operator==(const DeliveryTarget &other) const
{
    return company == other.company && contactPerson == other.contactPerson && street == other.street &&
           plzCity == other.plzCity;
}
