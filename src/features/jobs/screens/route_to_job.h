#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "navigation/entry_points.h"

class DialogService;
class ExpressApiRepository;
class FileOpener;
class PdfPrinter;
namespace home {
class HomeBloc;
}
namespace authentication {
class MyUserBloc;
}
namespace authentication {
class PartnerBloc;
}
namespace store {
class StoreBloc;
}
class QWidget;

namespace jobs {

// What the job editor is opened with: the shared client and the signed-in session's app-wide holders,
// which the editor reads and never closes.
struct JobEditorServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    authentication::PartnerBloc *partner = nullptr;
    home::HomeBloc *home = nullptr;
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<FileOpener> files{};
    // Labels go to the print dialog; none prints nothing.
    std::shared_ptr<PdfPrinter> printer{};
};

// Pushes the job editor above the pages of `from`'s window: a new job without `job` and `jobNumber`,
// else the given job (reloaded by its number) or the job of that number. Completes when the editor
// was closed. Without a shop or a signed-in worker nothing is opened.
QCoro::Task<void> routeToJob(QWidget *from, JobRouteRequest request, JobEditorServices services);

// Makes `routeToJob` the program's way to the job editor for the signed-in session.
void installJobEditorEntryPoint(JobEditorServices services);

} // namespace jobs
