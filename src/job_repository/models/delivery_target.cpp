#include "job_repository/models/delivery_target.h"

#include "core/json/wire_fields.h"

using wire::Json;

namespace {

constexpr auto deliveryTargetFields = std::make_tuple(
    wire::field("delivery_target_id", &DeliveryTarget::deliveryTargetId, wire::Written::whenSet),
    wire::field("company", &DeliveryTarget::company), wire::field("contact_person", &DeliveryTarget::contactPerson),
    wire::field("street", &DeliveryTarget::street), wire::field("plz_city", &DeliveryTarget::plzCity));

} // namespace

DeliveryTarget DeliveryTarget::fromJson(const Json &json)
{
    return wire::readRecord<DeliveryTarget>(json, deliveryTargetFields);
}

Json DeliveryTarget::toJson() const
{
    return wire::writeRecord(*this, deliveryTargetFields);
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
