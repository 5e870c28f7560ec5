#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QByteArray>
#include <QString>

// One picture of a bought device. A picture taken or chosen on the workstation carries its bytes
// until the repository has uploaded it; one read from the backend has none.
struct BoughtDeviceImage {
    QString boughtDeviceImageId; // empty for a new picture
    QString boughtDeviceId;      // empty for a purchase not stored yet
    QString image;               // the stored file name
    std::optional<QString> imageUrl;
    std::optional<QByteArray> bytes; // never written

    bool operator==(const BoughtDeviceImage &) const = default;

    // Throws wire::ReadError.
    static BoughtDeviceImage fromJson(const nlohmann::ordered_json &json);
    // Empty ids are left out; the address and the bytes are never written.
    nlohmann::ordered_json toJson() const;
};
