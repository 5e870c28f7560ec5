/*
 * Translates a bought device between the backend's JSON and the program's data. A single table of
 * fields drives both directions: `fromJson` reads through it and `toJson` writes through it, so a
 * key, its member and the rules for absent or unwritten values are stated once. Two local field
 * kinds cover values that need more than a plain read, the purchase number and the prices. The
 * model's `copyWith` is defined here as well.
 */
#include "bought_device_repository/entities/bought_device_entity.h"

#include "cash_register_repository/entities/receipt_position_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_fields.h"
#include "core/json/wire_price.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/entities/device_entity.h"
#include "shop_repository/entities/extra_field_value_json.h"

using wire::Json;

namespace {

// The backend numbers purchases per year: number 17 bought in 2025 is shown as "17-25". Read, never
// written.
struct PurchaseNumber : wire::detail::FieldKind<QString> {
    // The shown number is put together from two keys, the one asked for and "created_at", so this
    // kind works only on an object that carries both.
    static std::optional<QString> optional(const Json &json, const char *key)
    {
        const auto number = json.find(key);
        if (number == json.end() || number->is_null())
            return std::nullopt;
        // Reached only when there is a number: a record whose number is missing or null is read
        // without needing "created_at" for it.
        const QDateTime created = wire::requireDateTimeAsSent(json, "created_at");
        // The year is padded to four digits before the first two are cut off, so the rest is two
        // digits long for years up to 9999: number 3 from 2007 becomes "3-07".
        return wire::textForm(*number) + u'-' + QString::number(created.date().year()).rightJustified(4, u'0').mid(2);
    }
};

// Leaves the reading of a price to `wire::lenientPrice`; the table pairs this kind with
// `keepDefault`, so a price that yields no value leaves the member as it was initialised.
struct LenientPrice : wire::detail::FieldKind<double> {
    static std::optional<double> optional(const Json &json, const char *key) { return wire::lenientPrice(json, key); }
};

using wire::field;
using wire::WhenAbsent;
using wire::Written;

// A sale, a signature and extra fields are sent only when there are some.
constexpr auto boughtDeviceFields = std::make_tuple(
    field("bought_device_id", &BoughtDeviceData::boughtDeviceId, Written::whenSet),
    field<PurchaseNumber>("bought_device_number", &BoughtDeviceData::number, Written::never),
    field("seller_customer_number", &BoughtDeviceData::sellerCustomerNumber),
    field("id_type", &BoughtDeviceData::idType), field("id_number", &BoughtDeviceData::idNumber),
    field("device_id", &BoughtDeviceData::deviceId), field("imei", &BoughtDeviceData::imei),
    field("additions", &BoughtDeviceData::additions), field("other_defects", &BoughtDeviceData::otherDefects),
    field<LenientPrice>("purchase_price", &BoughtDeviceData::purchasePrice, WhenAbsent::keepDefault),
    field("is_b2b", &BoughtDeviceData::isB2b, WhenAbsent::keepDefault),
    field("payment_method", &BoughtDeviceData::paymentMethod),
    field<wire::Nested<Customer, CustomerEntity>>("seller", &BoughtDeviceData::seller),
    field<wire::Nested<Device, DeviceEntity>>("device", &BoughtDeviceData::device),
    field<wire::NestedList<BoughtDeviceImage>>("device_images", &BoughtDeviceData::deviceImages,
                                               WhenAbsent::keepDefault),
    field<wire::NestedList<BoughtDeviceChecklist>>("checklist", &BoughtDeviceData::checklist, WhenAbsent::keepDefault),
    field<wire::Nested<SoldDevice, SoldDeviceEntity>>("sold_device", &BoughtDeviceData::soldDevice, Written::whenSet),
    field<wire::TextOrNull>("signature_image", &BoughtDeviceData::signatureImage, Written::whenSet),
    field<LenientPrice>("projected_sale_price", &BoughtDeviceData::projectedSalePrice, WhenAbsent::keepDefault),
    field("sale_notes", &BoughtDeviceData::saleNotes, WhenAbsent::keepDefault),
    field("used_device", &BoughtDeviceData::usedDevice, WhenAbsent::keepDefault),
    field<OwnExtraFieldValues<BoughtDeviceExtraFieldValue, &isPurchaseExtraField>>(
        "bought_device_extra_fields", &BoughtDeviceData::extraFields, Written::whenSet));

} // namespace

// An argument left empty means "keep the present value", so passing nullopt cannot remove a sale
// or a signature. An empty picture list is a given value and does clear the pictures.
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
    // Checked before any key is looked up, so a wrong answer is named by its own type: a JSON null
    // gives "expected a bought device object, got null" instead of a complaint about a missing
    // key.
    if (!json.is_object())
        throw wire::ReadError(std::string("expected a bought device object, got ") + json.type_name());
    return wire::readRecord<BoughtDeviceEntity>(json, boughtDeviceFields);
}

Json BoughtDeviceEntity::toJson() const
{
    // Since the table is shared with reading, a new entry is also sent to the backend unless it is
    // marked `Written::never`.
    return wire::writeRecord(*this, boughtDeviceFields);
}
