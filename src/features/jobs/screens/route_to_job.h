#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "navigation/entry_points.h"
#include "navigation/home/home_services.h"

class QWidget;

namespace jobs {

// The job editor is opened with what the home screen's pages are built with: the shared client and the
// signed-in session's app-wide holders, which the editor reads and never closes. Labels go to the
// print dialog; without a printer nothing is printed.
using JobEditorServices = home::HomeServices;

// Pushes the job editor above the pages of `from`'s window: a new job without `job` and `jobNumber`,
// else the given job (reloaded by its number) or the job of that number. Completes when the editor
// was closed. Without a shop or a signed-in worker nothing is opened.
QCoro::Task<void> routeToJob(QWidget *from, JobRouteRequest request, JobEditorServices services);

// Makes `routeToJob` the program's way to the job editor for the signed-in session.
void installJobEditorEntryPoint(JobEditorServices services);

} // namespace jobs
