#pragma once

#include <memory>
#include <optional>

#include <QMetaType>
#include <QString>

#include "part_repository/models/part.h"
#include "part_repository/models/part_delivery_note.h"

struct IndividualPartEntity;
struct ReceiptPosition;

// The fields that the model and its wire entity share.
struct IndividualPartFields {
    bool used = false; // sold, billed or built in
    double purchasePrice = 0;
    std::optional<QString> invoiceNumber;
    std::optional<QString> jobNumber;
    QString shortId;          // "short" on the wire; never written
    QString individualPartId; // empty until the backend stored it
    Part part;
    std::optional<PartDeliveryNote> deliveryNote;
    std::optional<QString> receiptPositionId;
    // The receipt line that sold the piece, or null. The line itself lists pieces, so it is held
    // behind a pointer; it is immutable and compared by value.
    std::shared_ptr<const ReceiptPosition> receiptPosition;

    bool operator==(const IndividualPartFields &other) const;
};

// One physical, serial-numbered piece of a part, with the short id printed on its label.
struct IndividualPart : IndividualPartFields {
    bool operator==(const IndividualPart &) const = default;

    static IndividualPart fromEntity(const IndividualPartEntity &entity);
    IndividualPartEntity toEntity() const;
};
Q_DECLARE_METATYPE(IndividualPart)
