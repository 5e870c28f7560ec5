#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QList>
#include <QString>

#include "device_repository/models/device.h"
#include "part_repository/models/part_availability_status.h"
#include "shop_repository/models/tax.h"

// The wire form of a part. Stock count and availability are the backend's and never written.
struct PartEntity {
    QList<Device> devices;
    QString partNumber;
    QString name;
    QString description;
    bool favorite = false;
    QString storage;
    QString quality;
    double priceBruttoB2C = 0;
    double priceNettoB2B = 0;
    std::optional<Tax> tax;
    int warnAt = 3;
    bool service = false;
    bool useFractions = false;
    bool useSerial = false;
    int availableCount = 0;
    PartAvailabilityStatus partStatus = PartAvailabilityStatus::available;
    std::optional<QString> color;
    bool hidden = false;
    std::optional<QString> sku;

    bool operator==(const PartEntity &) const = default;

    static PartEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
