#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "navigation/entry_points.h"
#include "part_repository/models/part.h"

class DateTimePickers;
class DeviceRepository;
class PartRepository;
class DialogService;
class ExpressApiRepository;
class FileOpener;
class PdfPrinter;
namespace home {
class HomeBloc;
}
class QWidget;
namespace store {
class StoreBloc;
}

namespace parts {

// What the pages of parts and stock are built with.
struct PartsServices {
    std::shared_ptr<ExpressApiRepository> api{};
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<FileOpener> files{};
    // Prints the pieces' labels.
    std::shared_ptr<PdfPrinter> printer{};
    std::shared_ptr<DateTimePickers> pickers{};
    store::StoreBloc *store = nullptr;
    home::HomeBloc *home = nullptr;
    bool admin = false;
    bool narrow = false;
};

// The home screen's page "Warenwirtschaft" with a fresh holder that loads and follows the parts.
QWidget *buildPartsPage(const PartsServices &services);

// The details page of a product (from the list) or of a delivery note.
QWidget *buildPartDetailsPage(const PartsServices &services, std::shared_ptr<DeviceRepository> devices,
                              std::shared_ptr<PartRepository> parts, QList<Tax> taxes, std::optional<Part> part,
                              std::optional<QString> deliveryNoteNumber);

// Pushes the delivery-note details and completes when the page was left.
QCoro::Task<void> routeToDeliveryNote(QWidget *from, DeliveryNoteRouteRequest request, PartsServices services);

// Makes `entryPoints().routeToDeliveryNote` open the built page.
void installPartsEntryPoints(const PartsServices &services);

} // namespace parts
