#include "job_repository/models/external_kva.h"

#include "core/json/wire_fields.h"

using wire::Json;

namespace {

using wire::field;
using wire::WhenAbsent;

constexpr auto externalKvaFields = std::make_tuple(
    field("kva_price", &ExternalKVA::kvaPrice), field("kva_description", &ExternalKVA::kvaDescription),
    field("email", &ExternalKVA::email), field("telephone", &ExternalKVA::telephone),
    field("accepted", &ExternalKVA::accepted), field("kva_net", &ExternalKVA::kvaNet, WhenAbsent::keepDefault),
    field("version", &ExternalKVA::version, WhenAbsent::keepDefault), field("job_number", &ExternalKVA::jobNumber),
    field("external_kva_id", &ExternalKVA::externalKvaId),
    field("$id", &ExternalKVA::externalKvaId, WhenAbsent::notRead));

} // namespace

ExternalKVA ExternalKVA::fromJson(const Json &json)
{
    return wire::readRecord<ExternalKVA>(json, externalKvaFields);
}

Json ExternalKVA::toJson() const
{
    return wire::writeRecord(*this, externalKvaFields);
}
