#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QMetaType>
#include <QString>

// A device manufacturer; wire record and model at once.
struct Manufacturer {
    QString name;
    std::optional<QString> imageUrl; // the logo
    QString manufacturerId;          // empty until the backend stored it

    bool operator==(const Manufacturer &) const = default;
    QString toString() const { return name; }

    static Manufacturer fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
Q_DECLARE_METATYPE(Manufacturer)
