#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>

#include "bought_device_repository/models/bought_device.h"
#include "customer_repository/models/customer.h"
#include "signature_repository/models/job_to_sign.h"

class DateTimePickers;
class FileOpener;
class PdfPrinter;
class DialogService;
class ExpressApiRepository;
class QWidget;
namespace store {
class StoreBloc;
}

namespace bought_devices {

// What the pages of bought devices are built with.
struct BoughtDevicesServices {
    std::shared_ptr<ExpressApiRepository> api{};
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<DateTimePickers> pickers{};
    std::shared_ptr<FileOpener> files{};
    std::shared_ptr<PdfPrinter> printer{};
    store::StoreBloc *store = nullptr;
    // The seller signs on this workstation (the job editor's signature dialog).
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *, JobToSign)> signHere{};
    bool admin = false;
    bool narrow = false;
};

// The home screen's page "Geräteankauf" with a fresh holder that loads and follows the purchases.
QWidget *buildBoughtDevicesPage(const BoughtDevicesServices &services);

// Pushes the sale of `device` and completes with true when it was sold (the page closes after the
// invoice editor), false when the page was left otherwise.
QCoro::Task<bool> routeToSellBoughtDevice(QWidget *from, BoughtDevice device, BoughtDevicesServices services);

// The purchase page for `device` (none: a new purchase, for `customer` with the ID presets when given).
QWidget *buildPurchasePage(const BoughtDevicesServices &services, std::optional<BoughtDevice> device,
                           std::optional<Customer> customer = std::nullopt, QString idType = {}, QString idNumber = {});

} // namespace bought_devices
