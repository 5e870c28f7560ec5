#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "navigation/entry_points.h"

class DialogService;
class ExpressApiRepository;
namespace home {
class HomeBloc;
}
namespace authentication {
class MyUserBloc;
}
class QWidget;
namespace store {
class StoreBloc;
}

namespace master_data {

// What the master-data pages are built with: the shared client, the app-wide holders of the session
// (pushed pages get them unchanged and never close them) and the desktop's dialogs.
struct MasterDataServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    home::HomeBloc *home = nullptr;
    std::shared_ptr<DialogService> dialogs{};
};

// The six list pages of the home screen, each with its holder (a child of the page) loaded and
// subscribed. Their back arrow switches the home screen to the settings.
QWidget *buildDevicesPage(const MasterDataServices &services);
QWidget *buildErrorsPage(const MasterDataServices &services);
QWidget *buildStatusPage(const MasterDataServices &services);
QWidget *buildConditionsPage(const MasterDataServices &services);
QWidget *buildProcessesPage(const MasterDataServices &services);
QWidget *buildStoragePlacesPage(const MasterDataServices &services);

// The device and error editors; they complete when their page was closed.
QCoro::Task<void> routeToDevice(QWidget *from, MasterDataServices services, DeviceRouteRequest request);
QCoro::Task<void> routeToError(QWidget *from, MasterDataServices services, ErrorRouteRequest request);

// Makes `entryPoints().routeToDevice` and `routeToError` open these editors.
void installMasterDataEntryPoints(const MasterDataServices &services);

} // namespace master_data
