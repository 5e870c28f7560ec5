#pragma once

#include <optional>

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/cash_movement.h"
#include "core/utils/data_backed.h"

class DrawerEventEntity;

struct DrawerEventData {
    QString drawerEventId; // empty until the backend assigns one
    QString cashRegisterId;
    QString userName; // first and last name of who opened the drawer
    // The name of its DrawerEventType, exactly as in the till's table ("Auzahlung" included: the
    // backend knows the type by that text).
    QString eventType;
    std::optional<QString> reason;
    QDateTime createdAt;
    std::optional<CashMovement> cashMovement;

    bool operator==(const DrawerEventData &) const = default;
};

// One opening of the drawer outside a sale.
class DrawerEvent : public EntityBacked<DrawerEvent, DrawerEventData, DrawerEventEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const DrawerEvent &) const = default;
};
Q_DECLARE_METATYPE(DrawerEvent)
