#pragma once

#include <QList>
#include <QString>

// A reason for opening the drawer. `movesCash`: an amount is entered and a CashMovement recorded;
// `withdrawal`: that amount takes cash out and is entered negative (for the others it must not be).
struct DrawerEventType {
    QString name; // what "event_type" carries
    QString description;
    bool movesCash = false;
    bool withdrawal = false;

    bool operator==(const DrawerEventType &) const = default;
};

// The reasons the user picks from, in the order shown; the first is preselected.
const QList<DrawerEventType> &drawerEventTypes();
// Used by the till itself, each with its description sent as the event's reason.
const DrawerEventType &dayStartDrawerEventType();
const DrawerEventType &dayEndDrawerEventType();
