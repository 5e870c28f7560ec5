// Wire forms of a till and of the technical security system it is bound to.

#include "branch_repository/entities/branch_entity.h"
#include "cash_register_repository/entities/cash_register_client_entity.h"
#include "cash_register_repository/entities/tss_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_fields.h"

using wire::Json;

namespace {

// The branch is embedded as a whole object through BranchEntity, not as an id, so a TSS cannot be
// read without a readable branch.
constexpr auto tssFields = std::make_tuple(
    wire::field("tss_id", &TssData::tssId), wire::field<wire::Nested<Branch, BranchEntity>>("branch", &TssData::branch),
    wire::field("state", &TssData::state), wire::field<wire::TimeAsSent>("revoked_at", &TssData::revokedAt),
    wire::field<wire::TimeAsSent>("created_at", &TssData::createdAt));

} // namespace

// A label for display: branch "Mitte" with id "T1" gives "Filiale: Mitte - T1".
QString Tss::toString() const
{
    return QStringLiteral("Filiale: ") + branch.name + QStringLiteral(" - ") + tssId;
}

TssEntity TssEntity::fromJson(const Json &json)
{
    return wire::readRecord<TssEntity>(json, tssFields);
}

Json TssEntity::toJson() const
{
    return wire::writeRecord(*this, tssFields);
}

// Ids, the TSS, revocation data, serial number and creation time cannot be changed this way.
// Address and port of the terminal are separate changes: giving only zvtAddress as none leaves the
// old zvtPort in place.
CashRegisterClient CashRegisterClient::copyWith(const Changes &changes) const
{
    CashRegisterClient copy = *this;
    replaceIfGiven(copy.deviceIdentifier, changes.deviceIdentifier);
    replaceIfGiven(copy.devicePublicKey, changes.devicePublicKey);
    replaceIfGiven(copy.name, changes.name);
    replaceIfGiven(copy.printerAddress, changes.printerAddress);
    replaceIfGiven(copy.printerPort, changes.printerPort);
    // Not replaceIfGiven like the others, because an empty address must not overwrite the one
    // held.
    changeZvtAddress(copy.zvtAddress, changes.zvtAddress);
    replaceIfGiven(copy.zvtPort, changes.zvtPort);
    return copy;
}

void CashRegisterClient::changeZvtAddress(std::optional<QString> &address,
                                          const std::optional<std::optional<QString>> &change)
{
    // The outer optional says whether a change was given, the inner one whether there is a
    // terminal. Not given fails the first test and keeps the address; given as none passes and
    // clears it; given as "" is stopped by the second test; any other text replaces the address.
    if (change && !(*change && (*change)->isEmpty()))
        address = *change;
}

CashRegisterClientEntity CashRegisterClientEntity::fromJson(const Json &json)
{
    CashRegisterClientEntity entity;
    entity.cashRegisterId = wire::requireString(json, "cash_register_id");
    entity.tssId = wire::requireString(json, "tss_id");
    // The full TSS object is required besides tss_id, and an error inside it fails the whole till.
    entity.tss = Tss::fromEntity(TssEntity::fromJson(wire::requireObject(json, "tss")));
    entity.revokedAt = wire::optionalDateTimeAsSent(json, "revoked_at");
    entity.revokedReason = wire::optionalString(json, "revoked_reason");
    entity.printerAddress = wire::requireString(json, "printer_address");
    entity.printerPort = int(wire::requireInt(json, "printer_port"));
    entity.zvtAddress = wire::optionalString(json, "zvt_address");
    // Turns an empty address into none, so that code using the record has one way to see that
    // there is no terminal.
    if (entity.zvtAddress && entity.zvtAddress->isEmpty())
        entity.zvtAddress.reset();
    // The test is on presence, not on the value, so a port sent as 0 is kept as 0 and not as none.
    if (const std::optional<qint64> port = wire::optionalInt(json, "zvt_port"))
        entity.zvtPort = int(*port);
    entity.name = wire::requireString(json, "name");
    entity.fiskalyClientId = wire::requireString(json, "fiskaly_client_id");
    entity.deviceIdentifier = wire::requireString(json, "device_identifier");
    entity.serialNumber = wire::stringOr(json, "serial_number");
    entity.devicePublicKey = wire::requireString(json, "device_public_key");
    entity.createdAt = wire::requireDateTimeAsSent(json, "created_at");
    return entity;
}

// Has two forms. With saveToStorage the record also carries tss, serial_number and created_at.
// Without it tss and created_at are missing, and as fromJson requires both, only the stored form
// can be read back.
Json CashRegisterClientEntity::toJson(bool saveToStorage) const
{
    Json json = Json::object();
    // A till not yet registered has no id, and the key is then left out.
    wire::putUnlessEmpty(json, "cash_register_id", cashRegisterId);
    json["tss_id"] = wire::toStd(tssId);
    if (saveToStorage)
        json["tss"] = tss.toEntity().toJson();
    json["revoked_at"] = wire::dateTimeAsHeldOrNull(revokedAt);
    json["revoked_reason"] = wire::toJson(revokedReason);
    json["printer_address"] = wire::toStd(printerAddress);
    json["printer_port"] = printerPort;
    // Checks for empty again, since an entity need not have come through fromJson; none and ""
    // both go out as null.
    json["zvt_address"] = zvtAddress && !zvtAddress->isEmpty() ? Json(wire::toStd(*zvtAddress)) : Json(nullptr);
    json["zvt_port"] = zvtPort ? Json(*zvtPort) : Json(nullptr);
    json["name"] = wire::toStd(name);
    json["fiskaly_client_id"] = wire::toStd(fiskalyClientId);
    json["device_identifier"] = wire::toStd(deviceIdentifier);
    // The backend owns the serial number; the workstation keeps it, as the till shows it on every visit
    // signed in with the kept record.
    if (saveToStorage)
        json["serial_number"] = wire::toStd(serialNumber);
    json["device_public_key"] = wire::toStd(devicePublicKey);
    if (saveToStorage)
        json["created_at"] = wire::toStd(wire::formatDateTimeAsHeld(createdAt));
    return json;
}
