#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "device_repository/models/manufacturer.h"
#include "error_repository/models/error_price.h"

struct DeviceEntity;
struct CsvImportAttribute;

// The fields that the model and its wire entity share.
struct DeviceFields {
    QString group;
    QString model;
    QStringList tags; // subgroups; never holds a blank entry after reading
    Manufacturer manufacturer;
    QList<ErrorPrice> errorPrices;
    QString deviceId; // empty until the backend stored it
    std::optional<QString> imageUrl;

    bool operator==(const DeviceFields &) const = default;
};

// A device model of the catalogue with its prices per repair error.
struct Device : DeviceFields {
    bool operator==(const Device &) const = default;

    Device copyWith(const Manufacturer &manufacturer) const;
    // "Tablet   Acme X1": three blanks after the group, as job texts and invoice lines show it.
    QString toString() const;
    QString tagsAsCommaList() const;

    static Device fromEntity(const DeviceEntity &entity);
    DeviceEntity toEntity() const;

    // The columns of a device import with private-customer prices; the last column is the first of
    // the price columns, one per catalogue error. Each column starts at the file column of its position.
    static QList<CsvImportAttribute> csvFields();
    // The same columns importing the business prices.
    static QList<CsvImportAttribute> csvFieldsB2B();
};
Q_DECLARE_METATYPE(Device)
