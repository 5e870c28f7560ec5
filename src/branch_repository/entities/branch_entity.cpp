#include "branch_repository/entities/branch_entity.h"

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_lists.h"
#include "user_repository/entities/user_entity.h"

using wire::Json;

namespace {

Json numberOrNull(const std::optional<double> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

Branch Branch::copyWith(std::optional<std::optional<QString>> newBranchPdf) const
{
    Branch copy = *this;
    replaceIfGiven(copy.branchPdf, std::move(newBranchPdf));
    return copy;
}

QString Branch::toString() const
{
    return QString::number(branchNumber) + QStringLiteral("   ") + name;
}

BranchEntity BranchEntity::fromJson(const Json &json)
{
    BranchEntity entity;
    entity.branchNumber = wire::requireInt32(json, "branch_number");
    entity.name = wire::requireString(json, "name");
    entity.street = wire::requireString(json, "street");
    entity.plz = wire::requireString(json, "plz");
    entity.city = wire::requireString(json, "city");
    entity.email = wire::requireString(json, "email");
    entity.telephoneNumber = wire::requireString(json, "telephone_number");
    entity.users = wire::requireObjectList<User>(json, "users", &readThroughEntity<User, UserEntity>);
    entity.branchPdf = wire::optionalString(json, "branch_pdf");
    entity.branchPdfUrl = wire::optionalString(json, "branch_pdf_url");
    entity.latitude = wire::optionalDouble(json, "latitude");
    entity.longitude = wire::optionalDouble(json, "longitude");
    return entity;
}

Json BranchEntity::toJson() const
{
    Json json = Json::object();
    json["branch_number"] = branchNumber;
    json["name"] = wire::toStd(name);
    json["street"] = wire::toStd(street);
    json["plz"] = wire::toStd(plz);
    json["city"] = wire::toStd(city);
    json["email"] = wire::toStd(email);
    json["telephone_number"] = wire::toStd(telephoneNumber);
    json["users"] = wire::listToJson(users, &writeThroughEntity<User>);
    json["branch_pdf"] = wire::toJson(branchPdf);
    json["branch_pdf_url"] = wire::toJson(branchPdfUrl);
    json["latitude"] = numberOrNull(latitude);
    json["longitude"] = numberOrNull(longitude);
    return json;
}
