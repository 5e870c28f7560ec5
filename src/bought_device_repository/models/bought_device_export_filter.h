#pragma once

#include <QString>

// Which bought devices the CSV export lists; only `sold` takes a period.
enum class BoughtDeviceExportFilter { all, available, sold };

// The text sent as the export's filter: the value's name.
inline QString boughtDeviceExportFilterText(BoughtDeviceExportFilter filter)
{
    switch (filter) {
    case BoughtDeviceExportFilter::all:
        return QStringLiteral("all");
    case BoughtDeviceExportFilter::available:
        return QStringLiteral("available");
    case BoughtDeviceExportFilter::sold:
        return QStringLiteral("sold");
    }
    return {};
}
