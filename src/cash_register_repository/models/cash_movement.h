#pragma once

#include <memory>
#include <optional>

#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"

class CashMovementEntity;
class DrawerEvent;

struct CashMovementData {
    QString cashMovementId; // empty until the backend assigns one
    // Positive puts cash into the drawer, negative takes it out.
    double amount = 0;
    std::optional<QString> receiptNumber;
    QString drawerEventId; // empty on a new movement
    // The event the movement belongs to; always there on a movement read from the wire, never written.
    // Held behind a pointer because the event holds its movement; immutable and compared by value.
    std::shared_ptr<const DrawerEvent> drawerEvent;

    bool operator==(const CashMovementData &other) const;
};

// Cash put into or taken out of the drawer, with a receipt or a drawer event.
class CashMovement : public EntityBacked<CashMovement, CashMovementData, CashMovementEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const CashMovement &) const = default;
};
Q_DECLARE_METATYPE(CashMovement)
