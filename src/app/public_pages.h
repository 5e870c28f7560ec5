#pragma once

#include <QString>

#include "app/app_services.h"
#include "app/routes.h"

class QWidget;

// The one place where the public station pages are built for their locations. What a location asks of
// the shared state (the public shop record, the customer front end) happens here; the station screens
// themselves replace their placeholder case when their feature is built.
QWidget *buildPublicPage(const RouteMatch &location, const AppServices &services);

// The customer front end's address for a job: base address, shop, "/", job number and "//".
QString customerFrontendAddress(const QString &store, const QString &jobNumber);
