#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "device_repository/models/manufacturer.h"
#include "error_repository/models/error_price.h"

// The wire form of a catalogue device; nested in parts, loaners, maintenance contracts and jobs.
struct DeviceEntity {
    QString group;
    QString model;
    QStringList tags;
    Manufacturer manufacturer;
    QList<ErrorPrice> errorPrices;
    QString deviceId;
    std::optional<QString> imageUrl;

    bool operator==(const DeviceEntity &) const = default;

    // "tags" may come as a list or as one text such as "{Akku, Display}" (split at ", ").
    static DeviceEntity fromJson(const nlohmann::ordered_json &json);
    // Leaves out error prices that carry no price, and "device_id" while it is empty.
    nlohmann::ordered_json toJson() const;
};
