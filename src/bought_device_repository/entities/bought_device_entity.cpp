#include "bought_device_repository/entities/bought_device_entity.h"

#include "api_repository/entity_reader.h"
#include "cash_register_repository/entities/receipt_position_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_as_held.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_price.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/entities/device_entity.h"

using wire::Json;

namespace {

// The backend numbers purchases per year: number 17 bought in 2025 is shown as "17-25".
std::optional<QString> purchaseNumber(const Json &json)
{
    const auto number = json.find("bought_device_number");
    if (number == json.end() || number->is_null())
        return std::nullopt;
    const QDateTime created = wire::requireDateTimeAsSent(json, "created_at");
    return wire::textForm(*number) + u'-' + QString::number(created.date().year()).rightJustified(4, u'0').mid(2);
}

} // namespace

BoughtDevice BoughtDevice::copyWith(std::optional<QList<BoughtDeviceImage>> newImages,
                                    std::optional<QString> newSignatureImage,
                                    std::optional<SoldDevice> newSoldDevice) const
{
    BoughtDevice copy = *this;
    replaceIfGiven(copy.deviceImages, std::move(newImages));
    replaceIfGiven(copy.signatureImage, std::move(newSignatureImage));
    replaceIfGiven(copy.soldDevice, std::move(newSoldDevice));
    return copy;
}

BoughtDeviceEntity BoughtDeviceEntity::fromJson(const Json &json)
{
    if (!json.is_object())
        throw wire::ReadError(std::string("expected a bought device object, got ") + json.type_name());
    BoughtDeviceEntity entity;
    entity.boughtDeviceId = wire::requireString(json, "bought_device_id");
    entity.number = purchaseNumber(json);
    entity.sellerCustomerNumber = wire::requireString(json, "seller_customer_number");
    entity.idType = wire::requireString(json, "id_type");
    entity.idNumber = wire::requireString(json, "id_number");
    entity.deviceId = wire::requireString(json, "device_id");
    entity.imei = wire::requireString(json, "imei");
    entity.additions = wire::optionalString(json, "additions");
    entity.otherDefects = wire::optionalString(json, "other_defects");
    entity.purchasePrice = wire::lenientPrice(json, "purchase_price");
    entity.isB2b = wire::boolOr(json, "is_b2b", false);
    entity.paymentMethod = wire::requireString(json, "payment_method");
    entity.seller = Customer::fromEntity(CustomerEntity::fromJson(wire::requireObject(json, "seller")));
    entity.device = Device::fromEntity(DeviceEntity::fromJson(wire::requireObject(json, "device")));
    entity.deviceImages = wire::objectListOr<BoughtDeviceImage>(json, "device_images", &BoughtDeviceImage::fromJson);
    entity.checklist = wire::objectListOr<BoughtDeviceChecklist>(json, "checklist", &BoughtDeviceChecklist::fromJson);
    entity.soldDevice =
        wire::optionalObject<SoldDevice>(json, "sold_device", &readThroughEntity<SoldDevice, SoldDeviceEntity>);
    entity.signatureImage = wire::optionalString(json, "signature_image");
    entity.projectedSalePrice = wire::lenientPrice(json, "projected_sale_price");
    entity.saleNotes = wire::stringOr(json, "sale_notes");
    entity.usedDevice = wire::boolOr(json, "used_device", true);
    entity.extraFields = wire::optionalObjectList<BoughtDeviceExtraFieldValue>(json, "bought_device_extra_fields",
                                                                               &BoughtDeviceExtraFieldValue::fromJson);
    return entity;
}

Json BoughtDeviceEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "bought_device_id", boughtDeviceId);
    json["seller_customer_number"] = wire::toStd(sellerCustomerNumber);
    json["id_type"] = wire::toStd(idType);
    json["id_number"] = wire::toStd(idNumber);
    json["device_id"] = wire::toStd(deviceId);
    json["imei"] = wire::toStd(imei);
    json["additions"] = wire::toJson(additions);
    json["other_defects"] = wire::toJson(otherDefects);
    json["purchase_price"] = purchasePrice;
    json["is_b2b"] = isB2b;
    json["payment_method"] = wire::toStd(paymentMethod);
    json["seller"] = seller.toEntity().toJson();
    json["device"] = device.toEntity().toJson();
    json["device_images"] =
        wire::listToJson(deviceImages, [](const BoughtDeviceImage &image) { return image.toJson(); });
    json["checklist"] = wire::listToJson(checklist, [](const BoughtDeviceChecklist &line) { return line.toJson(); });
    if (soldDevice)
        json["sold_device"] = soldDevice->toEntity().toJson();
    if (signatureImage && !signatureImage->isEmpty())
        json["signature_image"] = wire::toStd(*signatureImage);
    json["projected_sale_price"] = projectedSalePrice;
    json["sale_notes"] = wire::toStd(saleNotes);
    json["used_device"] = usedDevice;
    if (extraFields) {
        // A value of another record's field would make the backend refuse the whole purchase.
        Json values = Json::array();
        for (const BoughtDeviceExtraFieldValue &value : *extraFields) {
            if (value.extraField.domain.isEmpty() || isPurchaseExtraField(value.extraField))
                values.push_back(value.toJson());
        }
        json["bought_device_extra_fields"] = std::move(values);
    }
    return json;
}
