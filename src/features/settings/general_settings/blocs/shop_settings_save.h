#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "shop_repository/models/shop.h"

namespace settings {

// The shop as StoreBloc holds it at this moment; none while no shop is loaded. Pages that build the
// record they save from the newest shop read it at the moment of saving.
using CurrentShopSource = std::function<std::optional<Shop>()>;

// The record a settings page saves its fields into: the newest shop, so that a change another page or
// workstation saved meanwhile survives; the page's snapshot when there is no source or no shop.
inline Shop newestShopOr(const CurrentShopSource &source, const Shop &snapshot)
{
    if (source) {
        if (std::optional<Shop> current = source())
            return *current;
    }
    return snapshot;
}

// What a page shows when a shop has no details record: its detail settings cannot be edited, and a
// save leaves the details as they are (none), never a record of zeros.
inline const QString shopWithoutDetailsText =
    QStringLiteral("Für diesen Shop sind keine Detaileinstellungen hinterlegt; diese Einstellungen können hier "
                   "nicht geändert werden.");

} // namespace settings
