#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "invoice_repository/models/invoice_position.h"
#include "shop_repository/models/tax.h"

namespace bought_devices {

// The invoice of a sold second-hand device: one position and the invoice's free text.
struct BoughtDeviceInvoice {
    InvoicePosition position;
    QString invoiceText;
    // Set when a private purchase cannot be billed under the margin scheme because the shop has no
    // 0 % rate: the invoice then shows VAT and carries no margin-scheme note.
    std::optional<QString> warning;

    bool operator==(const BoughtDeviceInvoice &) const = default;
};

// The margin-scheme note of a private purchase's invoice.
QString boughtDeviceMarginSchemeNote();

// Draws up the invoice position of `device` sold at `salePrice` (what the buyer pays) with the shop's
// rates. The gross price is the sale price, the net price the sale price without the rate's tax,
// rounded to cents. A purchase marked B2B takes the first rate; any other purchase the first 0 % rate
// with the margin-scheme note. Throws std::runtime_error when the shop has no tax rate at all.
BoughtDeviceInvoice boughtDeviceInvoice(const BoughtDevice &device, double salePrice, const QList<Tax> &taxRates);

} // namespace bought_devices
