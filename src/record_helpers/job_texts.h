#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "cash_register_repository/models/reference_domain.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "shop_repository/models/shop_notice.h"

// The genitive phrase the signature station puts after " zur Reparatur ": des Fehlers: "Akku", or
// der Fehler: "Akku", "Display". An empty list gives the empty text.
QString errorListToString(const QList<Error> &errors);

// The label put before a receipt line's reference ("Teil: ", "Auftrag: " ...); empty for invoices,
// other references and none.
QString renderReferenceDomain(std::optional<ReferenceDomain> domain);

// The shop notices that apply to a job with this device and these errors, in the shop's order: a
// notice without groups always; an error-based one when an error's name or index is among its groups;
// a device-based one when the device's model or id is among them (without a device, only when its
// groups hold the empty text).
QList<ShopNotice> processNotices(const QList<ShopNotice> &notices, const std::optional<Device> &device,
                                 const QList<Error> &errors);
