#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "navigation/entry_points.h"
#include "navigation/home/home_services.h"

class QWidget;

namespace master_data {

// The master-data pages are built with what the home screen's pages are: the shared client, the
// app-wide holders of the session (pushed pages get them unchanged and never close them) and the
// desktop's dialogs.
using MasterDataServices = home::HomeServices;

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
