#pragma once

#include <QString>

// The backend's verdict on a part's stock; sent as the index.
enum class PartAvailabilityStatus {
    available,    // enough pieces in stock
    warning,      // fewer available pieces than the part's warning level
    notAvailable, // none available
};

// "PartAvailabilityStatus.warning".
QString partAvailabilityStatusText(PartAvailabilityStatus status);
