#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/bloc/paged_list_bloc.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"

class DeviceRepository;
class PartRepository;

namespace parts {

// openDeliveryNote: the screen opens the delivery note named in the state; openPart: the screen opens
// the details of `targetPart` (a scanned piece that came without a delivery note).
enum class PartStatus { loading, loaded, error, csvSuccess, openDeliveryNote, openPart };

// One CSV file's rows, header first.
using PartCsvRows = QList<QVariantList>;

struct PartState {
    PartStatus status = PartStatus::loading;
    std::optional<QList<Part>> data;
    std::optional<qint64> totalDocumentCount;
    int offset = 0;
    std::optional<QString> query;
    bool showOnlyAvailable = false;
    bool showHidden = false;
    std::optional<QString> individualPartId;
    std::optional<QString> deliveryNoteNumber;
    std::optional<Part> targetPart;
    // Products, then pieces; written by the screen after a product export only.
    std::optional<QList<PartCsvRows>> csvData;
    std::optional<QString> message;

    bool operator==(const PartState &) const = default;
};

struct PartSubscribe {};
struct LoadPart {
    std::optional<int> offset{};
    std::optional<QString> query{};
    std::optional<bool> showOnlyAvailable{};
    std::optional<bool> showHidden{};
};
struct ToggleVisibility {
    Part part;
};
struct OpenDeliveryNote {
    std::optional<QString> deliveryNoteNumber{};
    std::optional<QString> individualPartId{};
};
struct ExportCsvPart {};
struct ExportCsvInventory {};

// The parts list's holder: one page of 25 products with search, the two filters, live reload, hiding
// products out of stock, the hand-over of a scanned target and the two CSV exports.
class PartBloc : public PagedListBloc<PartState> {
    Q_OBJECT

public:
    PartBloc(std::shared_ptr<PartRepository> parts, std::shared_ptr<DeviceRepository> devices,
             QObject *parent = nullptr);

    std::shared_ptr<PartRepository> partRepository() const { return m_parts; }
    std::shared_ptr<DeviceRepository> deviceRepository() const { return m_devices; }

    void add(const PartSubscribe &event);
    void add(const LoadPart &event);
    void add(const ToggleVisibility &event);
    void add(const OpenDeliveryNote &event);
    void add(const ExportCsvPart &event);
    void add(const ExportCsvInventory &event);

    // The two files of the product export: every product with the list's columns first, then every
    // serial-numbered piece. Text that a spreadsheet would run as a formula gets a leading apostrophe.
    static PartCsvRows productCsvRows(const QList<Part> &parts);
    static PartCsvRows pieceCsvRows(const QList<IndividualPart> &pieces);

private:
    QCoro::Task<void> onLoad(LoadPart event);
    QCoro::Task<void> onToggle(Part part);
    QCoro::Task<void> onOpenDeliveryNote(OpenDeliveryNote event);
    QCoro::Task<void> onExportParts();
    QCoro::Task<void> onExportInventory();
    void onClose() override;

    std::shared_ptr<PartRepository> m_parts;
    std::shared_ptr<DeviceRepository> m_devices;
};

} // namespace parts
