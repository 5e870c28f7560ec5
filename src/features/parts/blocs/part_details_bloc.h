#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/editor_bloc.h"
#include "core/bloc/paged_list.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"
#include "shop_repository/models/tax.h"

class DeviceRepository;
class FileOpener;
class PartRepository;
class PdfPrinter;

namespace parts {

// deleted: the backend confirmed the product's deletion; the page closes only then.
enum class PartDetailsStatus { initial, loading, loadingIndividualParts, loaded, saved, error, deleted };

struct PartDetailsState {
    PartDetailsStatus status = PartDetailsStatus::initial;
    QList<Tax> taxes;
    std::optional<Part> part;
    bool delivery = false;
    std::optional<QString> deliveryNoteNumber;
    bool archive = false;
    std::optional<QList<IndividualPart>> individualParts;
    qint64 documentCount = 0;
    qint64 totalCount = 0;
    int offset = 0;
    std::optional<QString> query;
    std::optional<QString> message;
    bool messageOverride = false;

    bool operator==(const PartDetailsState &) const = default;

    // A new state of status `next`; `messageOverride` goes back to false unless given.
    PartDetailsState with(PartDetailsStatus next, std::optional<QString> nextMessage = std::nullopt,
                          bool override = false) const
    {
        PartDetailsState state = *this;
        state.status = next;
        if (nextMessage)
            state.message = nextMessage;
        state.messageOverride = override;
        return state;
    }
};

struct InitializedDeliveryNote {};
struct SwitchArchive {};
struct LoadIndividualParts {
    std::optional<int> offset{};
    std::optional<QString> query{};
};
struct DownloadDeliveryNote {};
struct GeneratePartLabelPdf {
    QList<IndividualPart> individualParts;
};
struct EditPart {
    Part part;
};
struct DeleteIndividualPart {
    IndividualPart individualPart;
};
struct DeletePart {
    Part part;
};

// The holder of the part details page: a product with its pieces (available or used), or a supplier
// delivery note with every piece it brought. It pages and searches the pieces, downloads the note's
// PDF, prints labels, saves an edited product and deletes pieces or the product.
class PartDetailsBloc : public EditorBloc<PartDetailsState, Part> {
    Q_OBJECT

public:
    struct Options {
        bool delivery = false;
        std::optional<QString> deliveryNoteNumber{};
        std::optional<Part> part{};
    };

    // `files` opens the delivery note; `printer` prints the pieces' labels.
    PartDetailsBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<PartRepository> parts, QList<Tax> taxes,
                    Options options, std::shared_ptr<FileOpener> files, std::shared_ptr<PdfPrinter> printer,
                    QObject *parent = nullptr);

    std::shared_ptr<DeviceRepository> deviceRepository() const { return m_devices; }
    std::shared_ptr<PartRepository> partRepository() const { return m_parts; }

    void add(const InitializedDeliveryNote &event);
    void add(const SwitchArchive &event);
    void add(const LoadIndividualParts &event);
    void add(const DownloadDeliveryNote &event);
    void add(const GeneratePartLabelPdf &event);
    void add(const EditPart &event);
    void add(const DeleteIndividualPart &event);
    void add(const DeletePart &event);

private:
    QCoro::Task<void> onLoad(LoadIndividualParts event);
    // One step of the page: the loading state, then `body`, which emits what follows. A failure is logged
    // after `logSentence` and shown as "<shownAs> (<error>)", or without `shownAs` as the error's text.
    QCoro::Task<void> runStep(std::function<QCoro::Task<void>()> body, QString logSentence,
                              std::optional<QString> shownAs);
    QCoro::Task<void> onDownload();
    QCoro::Task<void> onLabels(QList<IndividualPart> pieces);
    QCoro::Task<Part> prepareRecord(Part part, bool creating) override;
    QCoro::Task<void> onDeletePiece(IndividualPart piece);
    void openSaved(const QString &path);

    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<PartRepository> m_parts;
    std::shared_ptr<FileOpener> m_files;
    std::shared_ptr<PdfPrinter> m_printer;
    LatestRequest m_latestLoad;
};

// The number proposed for a product saved without one, from its name, its first device's maker and
// model, its quality and its colour.
QString generatedPartNumber(const Part &part);

} // namespace parts
