/*
 * Maps a branch to and from JSON through one table of keys and members, and defines the model's
 * copyWith and toString.
 */
#include "branch_repository/entities/branch_entity.h"

#include "core/bloc/replace_if_given.h"
#include "core/json/wire_fields.h"
#include "user_repository/entities/user_entity.h"

using wire::Json;

namespace {

// The rows point to members of BranchData, which the entity inherits, so one table serves reading
// and writing. Each worker in "users" passes through UserEntity.
constexpr auto branchFields = std::make_tuple(
    wire::field("branch_number", &BranchData::branchNumber), wire::field("name", &BranchData::name),
    wire::field("street", &BranchData::street), wire::field("plz", &BranchData::plz),
    wire::field("city", &BranchData::city), wire::field("email", &BranchData::email),
    wire::field("telephone_number", &BranchData::telephoneNumber),
    wire::field<wire::NestedList<User, UserEntity>>("users", &BranchData::users),
    wire::field("branch_pdf", &BranchData::branchPdf), wire::field("branch_pdf_url", &BranchData::branchPdfUrl),
    wire::field("latitude", &BranchData::latitude), wire::field("longitude", &BranchData::longitude));

} // namespace

Branch Branch::copyWith(std::optional<std::optional<QString>> newBranchPdf) const
{
    Branch copy = *this;
    // The outer optional says whether a value was given, the inner one is the value. A plain
    // std::nullopt therefore keeps the letterhead; removing it takes an empty
    // std::optional<QString>.
    replaceIfGiven(copy.branchPdf, std::move(newBranchPdf));
    return copy;
}

QString Branch::toString() const
{
    return QString::number(branchNumber) + QStringLiteral("   ") + name;
}

BranchEntity BranchEntity::fromJson(const Json &json)
{
    return wire::readRecord<BranchEntity>(json, branchFields);
}

Json BranchEntity::toJson() const
{
    return wire::writeRecord(*this, branchFields);
}
