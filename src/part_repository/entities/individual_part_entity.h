#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QString>

#include "part_repository/models/part.h"
#include "part_repository/models/part_delivery_note.h"

struct ReceiptPosition;

// The wire form of an individual part. Reading needs the whole part object; writing sends only its
// "part_number", and never the short id.
struct IndividualPartEntity {
    bool used = false;
    double purchasePrice = 0;
    std::optional<QString> invoiceNumber;
    std::optional<QString> jobNumber;
    QString shortId;
    QString individualPartId;
    Part part;
    std::optional<PartDeliveryNote> deliveryNote;
    std::optional<QString> receiptPositionId;
    std::shared_ptr<const ReceiptPosition> receiptPosition;

    bool operator==(const IndividualPartEntity &other) const;

    static IndividualPartEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
