#pragma once

#include <optional>

#include <QtGlobal>

#include "features/onboarding/blocs/onboarding_state.h"

namespace onboarding {

struct MoveToScreen {
    OnboardingStatus target = OnboardingStatus::welcome;
};

// A colour not given stays as it is.
struct ChangeColor {
    std::optional<quint32> primaryColor = std::nullopt;
    std::optional<quint32> secondaryColor = std::nullopt;
};

// Chooses the category, or un-chooses it when it was chosen.
struct SelectDeviceCategory {
    DeviceCategory category;
};

struct SelectErrorCategory {
    ErrorCategory category;
};

struct UploadSelectedDatabases {};

// Saves the shop with the form's texts and colours and the first-start flag cleared. `latestShop` is
// the shop as the shop state holds it now; the save starts from it, so that a change someone else
// made while the wizard was open is kept. Without it the save starts from the shop the wizard got.
struct FinishedOnboarding {
    std::optional<Shop> latestShop = std::nullopt;
};

} // namespace onboarding
