#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "bought_device_repository/models/bought_device.h"

class DateTimePickers;
class DialogService;
class ExpressApiRepository;
class QWidget;
class StoreBloc;

// What the pages of bought devices are built with.
struct BoughtDevicesServices {
    std::shared_ptr<ExpressApiRepository> api{};
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<DateTimePickers> pickers{};
    StoreBloc *store = nullptr;
    bool admin = false;
    bool narrow = false;
};

// The home screen's page "Geräteankauf" with a fresh holder that loads and follows the purchases.
QWidget *buildBoughtDevicesPage(const BoughtDevicesServices &services);

// Pushes the sale of `device` and completes with true when it was sold (the page closes after the
// invoice editor), false when the page was left otherwise.
QCoro::Task<bool> routeToSellBoughtDevice(QWidget *from, BoughtDevice device, BoughtDevicesServices services);
