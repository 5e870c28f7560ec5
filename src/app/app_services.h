#pragma once

#include <memory>

class DialogService;
class ExpressApiRepository;
class FileOpener;
class PdfPrinter;
namespace store {
class StoreBloc;
}

// What every page of the program is built with: the one REST client, the process-wide shop state and
// the desktop services. The application owns all of them for the life of the process.
struct AppServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<FileOpener> files{};
    std::shared_ptr<PdfPrinter> printer{};
};
