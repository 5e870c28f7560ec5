#include "signature_repository/entities/job_to_sign_entity.h"

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "bought_device_repository/entities/bought_device_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_lists.h"
#include "core/utils/enum_texts.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/entities/device_entity.h"
#include "error_repository/entities/error_entity.h"

using wire::Json;

std::optional<SignatureType> signatureTypeFromIndex(qint64 index)
{
    if (index < 0 || index > 3)
        return std::nullopt;
    return SignatureType(index);
}

int signatureTypeIndex(SignatureType type)
{
    return int(type);
}

QString signatureTypeText(SignatureType type)
{
    static constexpr std::array texts{"SignatureType.jobCreated", "SignatureType.jobArchived",
                                      "SignatureType.codeRequest", "SignatureType.boughtDevice"};
    return enumText(type, texts);
}

JobToSign JobToSign::copyWith(std::optional<QString> newEnteredCode, std::optional<QString> newSignature) const
{
    JobToSign copy = *this;
    replaceIfGiven(copy.enteredCode, std::move(newEnteredCode));
    replaceIfGiven(copy.signature, std::move(newSignature));
    return copy;
}

bool JobToSign::isAnswered() const
{
    return !signature.value_or(QString()).isEmpty() || !enteredCode.value_or(QString()).isEmpty();
}

JobToSignEntity JobToSignEntity::fromJson(const Json &json)
{
    JobToSignEntity entity;
    entity.customer = wire::optionalObject<Customer>(json, "customer", &readThroughEntity<Customer, CustomerEntity>);
    entity.device = wire::optionalObject<Device>(json, "device", &readThroughEntity<Device, DeviceEntity>);
    entity.errors = wire::objectListOr<Error>(json, "errors", &readThroughEntity<Error, ErrorEntity>);
    entity.serialNumber = wire::optionalString(json, "serial_number");
    entity.additions = wire::optionalString(json, "additions");
    entity.repairCost = wire::optionalDouble(json, "repair_cost");
    entity.signaturePad = wire::int32Or(json, "signature_pad", 1);
    const qint64 type = wire::intOr(json, "request_type", 0);
    const std::optional<SignatureType> requestType = signatureTypeFromIndex(type);
    if (!requestType)
        throw wire::ReadError("key \"request_type\": no request type has the index " + std::to_string(type));
    entity.requestType = *requestType;
    entity.signature = wire::optionalString(json, "signature");
    entity.enteredCode = wire::optionalString(json, "entered_code");
    entity.jobToSignId = wire::requireString(json, "job_to_sign_id");
    entity.boughtDevice =
        wire::optionalObject<BoughtDevice>(json, "bought_device", &readThroughEntity<BoughtDevice, BoughtDeviceEntity>);
    entity.boughtDeviceId = wire::optionalString(json, "bought_device_id");
    return entity;
}

Json JobToSignEntity::toJson() const
{
    Json json = Json::object();
    json["customer_number"] = customer ? wire::toJson(customer->customerNumber) : Json(nullptr);
    json["device_id"] = device ? Json(wire::toStd(device->deviceId)) : Json(nullptr);
    json["errors"] = wire::listToJson(errors, &writeThroughEntity<Error>);
    json["serial_number"] = wire::toJson(serialNumber);
    json["additions"] = wire::toJson(additions);
    json["repair_cost"] = repairCost ? Json(*repairCost) : Json(nullptr);
    json["signature_pad"] = signaturePad;
    json["request_type"] = signatureTypeIndex(requestType);
    json["signature"] = wire::toJson(signature);
    json["entered_code"] = wire::toJson(enteredCode);
    wire::putUnlessEmpty(json, "job_to_sign_id", jobToSignId);
    // The device's own id stands in when no id is given; an empty id is left out, a missing one is
    // sent as null.
    std::optional<QString> deviceId = boughtDeviceId;
    if (!deviceId && boughtDevice)
        deviceId = boughtDevice->boughtDeviceId;
    if (!deviceId || !deviceId->isEmpty())
        json["bought_device_id"] = wire::toJson(deviceId);
    return json;
}
