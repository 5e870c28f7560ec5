#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "bought_device_repository/models/bought_device_checklist.h"
#include "bought_device_repository/models/bought_device_extra_field_value.h"
#include "bought_device_repository/models/bought_device_image.h"
#include "cash_register_repository/models/receipt_position.h"
#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"

class BoughtDeviceEntity;

// The 22 fields that the model and its wire entity share, in the record's order (also the order of
// comparison).
struct BoughtDeviceData {
    QString boughtDeviceId; // empty for a purchase not stored yet
    // The purchase number as users see it, "17-25": the backend's number and the year of purchase.
    std::optional<QString> number;
    QString sellerCustomerNumber;
    // The identity document the seller showed.
    QString idType;
    QString idNumber;
    QString deviceId;
    QString imei; // IMEI or serial number
    std::optional<QString> additions;
    std::optional<QString> otherDefects;
    double purchasePrice = 0;
    // To be resold to a business.
    bool isB2b = false;
    // The purchase form's option text; a new purchase starts with "Barzahlung".
    QString paymentMethod;
    Customer seller;
    Device device;
    QList<BoughtDeviceImage> deviceImages;
    QList<BoughtDeviceChecklist> checklist;
    // None while the device is available.
    std::optional<SoldDevice> soldDevice;
    // Stored file name of the seller's signature.
    std::optional<QString> signatureImage;
    // Target resale price, not binding.
    double projectedSalePrice = 0;
    // Printed on the device label.
    QString saleNotes;
    // Used (true) or new (false).
    bool usedDevice = true;
    // None when the backend sent none; then it is not written back either.
    std::optional<QList<BoughtDeviceExtraFieldValue>> extraFields;

    bool operator==(const BoughtDeviceData &) const = default;
};

// A device the shop bought from a customer.
class BoughtDevice : public EntityBacked<BoughtDevice, BoughtDeviceData, BoughtDeviceEntity> {
public:
    using EntityBacked::EntityBacked;

    static inline const QString defaultPaymentMethod = QStringLiteral("Barzahlung");

    // Given values replace their fields. A sale cannot be removed this way: reactivation is the
    // backend's.
    BoughtDevice copyWith(std::optional<QList<BoughtDeviceImage>> deviceImages = std::nullopt,
                          std::optional<QString> signatureImage = std::nullopt,
                          std::optional<SoldDevice> soldDevice = std::nullopt) const;

    bool operator==(const BoughtDevice &) const = default;
};

Q_DECLARE_METATYPE(BoughtDevice)
