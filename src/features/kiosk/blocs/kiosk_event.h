#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "features/kiosk/blocs/kiosk_state.h"
#include "shop_repository/models/shop.h"

// Named apart: other holders have events called Init, NextStep or LoadErrors too.

namespace kiosk {

struct Init {};
struct ResetB2B {};
struct MatchRegularCustomer {};
struct MatchB2BCustomer {
    QString email;
    QString code;
    bool route = false;
};
struct LastStep {};
struct NextStep {};
struct JumpStep {
    KioskStatus target;
};
struct LoadGroups {};
struct LoadDevices {};
struct LoadErrors {};
struct ChangeGroup {
    QString group;
};
struct ChangeManufacturer {
    QString manufacturer;
};
struct ChangeTag {
    QString tag;
};
struct ChangeDevice {
    Device device;
};
struct SelectError {
    Error error;
};
struct EnteredCode {
    QString code;
};
struct CreateKioskJob {
    Shop shop;
    std::optional<QString> email; // the signed-in user's; none on the public kiosk
    QByteArray signature;         // PNG
    std::optional<qint64> branchNumber;
};
struct ResetKiosk {};
// Repeats the catalogue load that failed.
struct RetryKioskLoad {};

} // namespace kiosk
