#pragma once

#include <QString>

#include "features/home/blocs/home_status.h"
#include "features/home/screens/home_services.h"

class QWidget;
struct Shop;

// The one place where every page of the home screen, and every page that the home screen pushes,
// is wired to its screen and state holders. A feature that builds its page replaces its case here;
// until then the page is a plain page with its German title.
//
// A page owns the state holders it creates (as its children): the home screen closes them when the
// page is left, and builds the page afresh, with new holders and their start events, when it returns.

// The German title of a page, as the side bar or the settings hub names it; empty for `placeholder`.
QString homePageTitle(HomeStatus page);

// The content of the home screen for `page`.
QWidget *buildHomePage(HomeStatus page, const HomeServices &services);

// Pages pushed above the home screen.
QWidget *buildInvoicePage(const HomeServices &services, const QString &invoiceId);
QWidget *buildMaintenancePage(const HomeServices &services, const QString &maintenanceId);
QWidget *buildProfileEditorPage(const HomeServices &services);
QWidget *buildPartnerConnectionsPage(const HomeServices &services);
QWidget *buildOnboardingPage(const HomeServices &services, const Shop &shop);
// The hidden game of the what's-new overlay; none while there is no game, and nothing is pushed.
QWidget *buildGamePage(const HomeServices &services);
