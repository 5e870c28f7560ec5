#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"
#include "device_repository/models/device.h"
#include "part_repository/models/part_availability_status.h"
#include "shop_repository/models/tax.h"

class PartEntity;

struct PartData {
    QList<Device> devices; // catalogue devices the part fits
    QString partNumber;    // addresses the part in paths
    QString name;
    QString description;
    bool favorite = false; // listed first by the till when asked
    QString storage;       // free-text compartment
    QString quality;
    double priceBruttoB2C = 0;
    double priceNettoB2B = 0;
    std::optional<Tax> tax;
    int warnAt = 3;
    bool service = false;
    bool useFractions = false;
    bool useSerial = false; // every piece is an IndividualPart with its own short id
    int availableCount = 0; // counted by the backend; never written
    PartAvailabilityStatus partStatus = PartAvailabilityStatus::available; // never written
    std::optional<QString> color;
    bool hidden = false; // left out of the parts overview unless asked for

    bool operator==(const PartData &) const = default;
};

// A product of the stock: spare part, accessory or service.
class Part : public EntityBacked<Part, PartData, PartEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const Part &) const = default;

    // A given value replaces the field; nothing else changes.
    Part copyWith(std::optional<QString> partNumber = {}, std::optional<bool> favorite = {},
                  std::optional<bool> hidden = {}) const;
    // "A-100   Display": three blanks, as pickers and search fields show it.
    QString toString() const;
};
Q_DECLARE_METATYPE(Part)
