#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QMetaType>
#include <QString>

// The recipient of delivery notes, such as an outside workshop.
struct DeliveryTarget {
    QString deliveryTargetId; // empty until the backend stored it
    QString company;
    std::optional<QString> contactPerson;
    QString street;
    QString plzCity;

    // Throws wire::ReadError on a missing required key or a value of the wrong type.
    static DeliveryTarget fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    // Company, contact person when there is one, street and postcode with city, three blanks apart.
    QString toString() const;

    // The id takes no part: a target is the same recipient whatever record it was read from.
    bool operator==(const DeliveryTarget &other) const;
};
Q_DECLARE_METATYPE(DeliveryTarget)
