#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/bloc/optional_change.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "device_repository/models/manufacturer.h"
#include "error_repository/models/error.h"

namespace kiosk {

class KioskForm;

// The kiosk's steps in flow order; `JumpStep` and `LastStep` compare and step by this order.
enum class KioskStatus {
    selectGroup,
    selectManufacturer,
    selectTag,
    selectModell,
    selectErrors,
    enterDetails,
    enterCustomerData,
    summary,
    submitted,
    error,
    route,
};

// "KioskStatus.selectGroup".
QString kioskStatusText(KioskStatus status);

// Which catalogue load failed, so that "Erneut versuchen" repeats exactly that one.
enum class KioskFailedLoad { none, groups, devices, errors };

struct KioskChanges;

struct KioskState {
    KioskStatus status = KioskStatus::selectGroup;
    int storeId = 0;
    std::optional<QString> jobNumber;
    std::optional<Customer> customer;
    QStringList groups;
    QList<Manufacturer> manufacturers;
    QList<Manufacturer> validManufacturers;
    QList<Device> devices;
    QList<Device> validDevices;
    QStringList validTags;
    std::optional<QString> group;
    std::optional<QString> manufacturer;
    QStringList tags;
    std::optional<Device> device;
    QList<Error> errors;
    QList<Error> validErrors;
    QList<Error> selectedErrors;
    QString password; // the confirmed lock code
    std::optional<QString> b2bEmail;
    std::optional<QString> b2bCode; // a business login is in force while set
    bool routed = false;
    // Shared by every state of one holder; compared by identity.
    std::shared_ptr<KioskForm> form;
    bool external = false;
    bool loading = false;
    bool error = false;
    std::optional<QString> message;
    KioskFailedLoad failedLoad = KioskFailedLoad::none;

    bool operator==(const KioskState &) const = default;

    static KioskState initial(bool external, int storeId, std::optional<QString> code, std::optional<QString> email,
                              std::shared_ptr<KioskForm> form);

    // Fields not given are kept, except `error`, which is false unless given. An empty text given for
    // `jobNumber`, `group`, `manufacturer`, `b2bEmail` or `b2bCode` counts as not given.
    KioskState copyWith(const KioskChanges &changes) const;
};

struct KioskChanges {
    std::optional<KioskStatus> status{};
    OptionalChange<QString> jobNumber{};
    OptionalChange<Customer> customer{};
    std::optional<QStringList> groups{};
    std::optional<QList<Manufacturer>> manufacturers{};
    std::optional<QList<Manufacturer>> validManufacturers{};
    std::optional<QList<Device>> devices{};
    std::optional<QList<Device>> validDevices{};
    std::optional<QStringList> validTags{};
    OptionalChange<QString> group{};
    OptionalChange<QString> manufacturer{};
    std::optional<QStringList> tags{};
    OptionalChange<Device> device{};
    std::optional<QList<Error>> errors{};
    std::optional<QList<Error>> validErrors{};
    std::optional<QList<Error>> selectedErrors{};
    std::optional<QString> password{};
    OptionalChange<QString> b2bEmail{};
    OptionalChange<QString> b2bCode{};
    std::optional<bool> routed{};
    std::optional<bool> loading{};
    bool error = false;
    std::optional<std::optional<QString>> message{};
    std::optional<KioskFailedLoad> failedLoad{};
};

// The release amount as the summary and the declaration show it: German input read as a number
// ("1.234,50" is 1234.5), 0 when it cannot be read.
double kioskReleaseAmount(const QString &text);
// "1234,50".
QString kioskReleaseAmountText(const QString &text);

} // namespace kiosk
