#pragma once

#include <QString>

#include "core/utils/enum_texts.h"

// Which bought devices the CSV export lists; only `sold` takes a period.
enum class BoughtDeviceExportFilter { all, available, sold };

// The text sent as the export's filter: the value's name.
inline QString boughtDeviceExportFilterText(BoughtDeviceExportFilter filter)
{
    static constexpr std::array texts{"all", "available", "sold"};
    return enumText(filter, texts);
}
