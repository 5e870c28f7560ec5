#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

struct ShopDetails;

// The named, optional arguments of ShopDetails::copyWith. `orderListTime` tells "not given" (keep)
// from an explicit none (no order-list mail); every other argument keeps the old value when not given.
struct ShopDetailsChanges {
    std::optional<bool> firstTime = std::nullopt;
    std::optional<int> kioskPin = std::nullopt;
    std::optional<QString> kioskNotificationEmail = std::nullopt;
    std::optional<bool> showRepeatTime = std::nullopt;
    std::optional<quint32> repeatColor = std::nullopt;
    std::optional<bool> enableMaintenance = std::nullopt;
    std::optional<bool> useStoragePlaces = std::nullopt;
    std::optional<bool> useBillingStatus = std::nullopt;
    std::optional<bool> reducedColor = std::nullopt;
    std::optional<int> labelStyle = std::nullopt;
    std::optional<int> jobOffset = std::nullopt;
    std::optional<bool> defaultToPublicHistory = std::nullopt;
    std::optional<std::optional<int>> orderListTime = std::nullopt;
    std::optional<QString> orderListEmail = std::nullopt;
    std::optional<bool> enableCustomerIdFields = std::nullopt;
};

// The detail settings of a shop.
struct ShopDetails {
    int shopNumber = 0;
    bool firstTime = false; // the shop has not finished its first start: the onboarding wizard opens
    int kioskPin = 0;       // leaves the local kiosk mode
    std::optional<QString> kioskNotificationEmail;
    bool showRepeatTime = false; // mark jobs whose status is older than the status's repeat days
    quint32 repeatColor = 0;     // ARGB
    bool enableMaintenance = false;
    bool useStoragePlaces = false;
    bool useBillingStatus = false;
    bool reducedColor = false;
    int labelStyle = 1;
    int jobOffset = 0; // jobs done before the shop adopted the program
    bool defaultToPublicHistory = false;
    std::optional<int> orderListTime; // minute after midnight of the order-list mail; none: no mail
    std::optional<QString> orderListEmail;
    bool enableCustomerIdFields = false;

    ShopDetails copyWith(const ShopDetailsChanges &changes) const;

    bool operator==(const ShopDetails &) const = default;
};
