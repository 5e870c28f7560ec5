#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QtGlobal>

#include "shop_repository/models/shop.h"

class TextController;

namespace onboarding {

// The wizard's pages in order; the back arrow goes one value back.
enum class OnboardingStatus {
    welcome,
    generalLayout,
    store,
    moreSettings,
    selectDevicesToLoad,
    selectErrorsToLoad,
    uploading,
    finished,
    close,
};

// A group of catalogue devices a new shop can start with.
struct DeviceCategory {
    QString name;
    bool operator==(const DeviceCategory &) const = default;
};

// A group of repair errors a new shop can start with.
struct ErrorCategory {
    QString name;
    bool operator==(const ErrorCategory &) const = default;
};

// The seven texts of the shop form. The holder owns them; every copy of the state shares them.
struct OnboardingInputs {
    TextController *name = nullptr;
    TextController *street = nullptr;
    TextController *plz = nullptr;
    TextController *city = nullptr;
    TextController *email = nullptr;
    TextController *telephoneNumber = nullptr;
    TextController *url = nullptr;

    bool operator==(const OnboardingInputs &) const = default;
};

struct OnboardingChanges {
    std::optional<OnboardingStatus> status = std::nullopt;
    std::optional<quint32> primaryColor = std::nullopt;
    std::optional<quint32> secondaryColor = std::nullopt;
    std::optional<std::optional<QList<DeviceCategory>>> deviceCategories = std::nullopt;
    std::optional<QList<DeviceCategory>> selectedDeviceCategories = std::nullopt;
    std::optional<std::optional<QList<ErrorCategory>>> errorCategories = std::nullopt;
    std::optional<QList<ErrorCategory>> selectedErrorCategories = std::nullopt;
    std::optional<bool> loading = std::nullopt;
    std::optional<bool> error = std::nullopt;
    std::optional<std::optional<QString>> message = std::nullopt;
};

struct OnboardingState {
    OnboardingStatus status = OnboardingStatus::welcome;
    quint32 primaryColor = 0xff000000; // ARGB, as the shop record keeps it
    quint32 secondaryColor = 0xff000000;
    std::optional<QList<DeviceCategory>> deviceCategories; // none until loaded
    QList<DeviceCategory> selectedDeviceCategories;
    std::optional<QList<ErrorCategory>> errorCategories;
    QList<ErrorCategory> selectedErrorCategories;
    bool loading = false; // the busy overlay shows
    bool error = false;   // a load or the save failed; `message` says what
    std::optional<QString> message;
    OnboardingInputs inputs;

    // A field not given keeps its value; the inputs always stay.
    OnboardingState copyWith(const OnboardingChanges &changes) const;

    bool operator==(const OnboardingState &) const = default;
};

} // namespace onboarding
