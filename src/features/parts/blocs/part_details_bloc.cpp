/*
 * Keeps the state behind a page of individual pieces, taken either from one product or from one
 * delivery note, and turns events into repository calls. Each add() overload changes the state at
 * once, starts a coroutine through run(), or passes a product on to EditorBloc's save and remove.
 * The delivery and archive flags in the state decide which pieces onLoad() asks for, so they must
 * be emitted before a load starts. Download, labels and piece deletion share runStep(), which
 * emits the loading state and turns exceptions into an error state.
 */
#include "features/parts/blocs/part_details_bloc.h"

#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "core/utils/generators.h"
#include "core/utils/pdf_printer.h"
#include "device_repository/device_repository.h"
#include "part_repository/part_repository.h"

namespace parts {

// Only the first device goes into the number, even if the product fits several. Without a device,
// maker and model are passed as empty strings, and so is a missing colour.
QString generatedPartNumber(const Part &part)
{
    const Device *first = part.devices.isEmpty() ? nullptr : &part.devices.first();
    return generateSku(part.name, first ? first->manufacturer.name : QString(), first ? first->model : QString(),
                       part.quality, part.color.value_or(QString()));
}

namespace {

// The status stays initial and no pieces are set; they arrive with the first LoadIndividualParts.
PartDetailsState initialPartDetailsState(QList<Tax> taxes, const PartDetailsBloc::Options &options)
{
    PartDetailsState state;
    state.taxes = std::move(taxes);
    state.part = options.part;
    state.delivery = options.delivery;
    state.deliveryNoteNumber = options.deliveryNoteNumber;
    return state;
}

} // namespace

// The base class is initialised before the members, so callOf() still sees a filled `parts`
// pointer; the move into m_parts comes afterwards.
PartDetailsBloc::PartDetailsBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<PartRepository> parts,
                                 QList<Tax> taxes, Options options, std::shared_ptr<FileOpener> files,
                                 std::shared_ptr<PdfPrinter> printer, QObject *parent)
    : EditorBloc(
          QStringLiteral("PartDetailsBloc"), initialPartDetailsState(std::move(taxes), options),
          &PartDetailsState::part,
          {.update = {.logSentence = QStringLiteral("Fehler beim Speichern des Produkts ")},
           .remove = {.logSentence = QStringLiteral("Fehler beim Löschen eines Produkts "),
                      .shown = QStringLiteral("Beim Löschen des Produktes ist ein Fehler aufgetreten")},
           .missing = QStringLiteral("Es ist kein Produkt geladen")},
          {.update = callOf(parts, &PartRepository::updatePart), .remove = callOf(parts, &PartRepository::deletePart)},
          parent)
    , m_devices(std::move(devices))
    , m_parts(std::move(parts))
    , m_files(std::move(files))
    , m_printer(std::move(printer))
{
}

// The delivery flag has to be in the state before the reload, because onLoad() reads it to drop
// the product and used filters.
void PartDetailsBloc::add(const InitializedDeliveryNote &)
{
    emitState(state().with(PartDetailsStatus::loading));
    PartDetailsState next = state().with(PartDetailsStatus::loaded);
    next.delivery = true;
    emitState(next);
    add(LoadIndividualParts{});
}

// The reload carries no query, so onLoad() keeps the current search. In the delivery view the flag
// flips too but does not filter, since onLoad() ignores it there.
void PartDetailsBloc::add(const SwitchArchive &)
{
    PartDetailsState next = state().with(PartDetailsStatus::loaded);
    next.archive = !next.archive;
    emitState(next);
    add(LoadIndividualParts{});
}

void PartDetailsBloc::add(const LoadIndividualParts &event)
{
    run(onLoad(event), QStringLiteral("LoadIndividualParts"));
}

// The event is taken by value: callers pass temporaries such as LoadIndividualParts{}, which are
// gone once the coroutine has suspended.
QCoro::Task<void> PartDetailsBloc::onLoad(LoadIndividualParts event)
{
    emitState(state().with(PartDetailsStatus::loadingIndividualParts));
    // A missing query repeats the last search, while a given empty one clears it. With "abc" in
    // the state, an event without a query searches "abc" and one with "" searches for nothing.
    const QString search = event.query.value_or(state().query.value_or(QString()));
    // The count comes from the previous answer, as that of the new search is not known yet.
    const int offset = clampListOffset(event.offset, int(state().documentCount));
    // The delivery view lists a note's pieces, used or not, whatever product they are of.
    const std::optional<QString> partNumber =
        state().delivery || !state().part ? std::nullopt : std::optional<QString>(state().part->partNumber);
    // In the product view archive = false asks for unused pieces and true for used ones; the
    // delivery view sets no filter.
    const std::optional<bool> used = state().delivery ? std::nullopt : std::optional<bool>(state().archive);
    IndividualPartQuery query;
    query.offset = offset;
    query.query = search;
    query.deliveryNoteNumber = state().deliveryNoteNumber;
    // Loads can overlap when the user types or switches quickly. The ticket is drawn before
    // waiting, so that an answer overtaken by a newer load can be recognised and dropped.
    const quint64 ticket = m_latestLoad.start();
    try {
        const auto [count, page] = co_await guard(m_parts->listIndividualParts(partNumber, used, query));
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        // The state is read again after the wait, so changes made meanwhile are kept.
        PartDetailsState loaded = state().with(PartDetailsStatus::loaded);
        if (!loaded.delivery)
            loaded.totalCount = count;
        loaded.individualParts = page;
        loaded.documentCount = count;
        loaded.offset = offset;
        // Stored for later loads that give no query, such as the one after a deletion.
        loaded.query = search;
        emitState(loaded);
    } catch (const std::exception &error) {
        // A failure of an overtaken load is dropped as well, or it would cover the newer load's
        // result.
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        const QString text = logError(QStringLiteral("Fehler beim Laden von Individuellen Teilen "), error);
        emitState(state().with(PartDetailsStatus::error,
                               QStringLiteral("Fehler beim Laden der individuellen Teile (") + text + u')', true));
    }
}

void PartDetailsBloc::add(const DownloadDeliveryNote &)
{
    run(onDownload(), QStringLiteral("DownloadDeliveryNote"));
}

// Without a file opener the document stays saved and nothing is opened.
void PartDetailsBloc::openSaved(const QString &path)
{
    if (m_files)
        openFile(path, *m_files);
}

// `body` is taken by value on purpose. The callers are plain functions whose local lambda dies
// when they return, and a lambda coroutine reads its captures from the lambda object, so this
// frame must hold a copy until the body has finished.
QCoro::Task<void> PartDetailsBloc::runStep(std::function<QCoro::Task<void>()> body, QString logSentence,
                                           std::optional<QString> shownAs)
{
    emitState(state().with(PartDetailsStatus::loading));
    try {
        co_await guard(body());
    } catch (const std::exception &error) {
        const QString text = logError(logSentence, error);
        if (shownAs)
            emitState(state().with(PartDetailsStatus::error, documentFailureText(*shownAs, error, text), true));
        else
            emitState(state().with(PartDetailsStatus::error, text));
    }
}

// The note is taken from the first piece of the loaded page, so a page must be loaded and not
// empty. Each missing item throws, and runStep() shows it as an error.
QCoro::Task<void> PartDetailsBloc::onDownload()
{
    const std::function<QCoro::Task<void>()> body = [this]() -> QCoro::Task<void> {
        const auto &pieces = state().individualParts;
        if (!pieces || pieces->isEmpty())
            throw std::runtime_error("no individual part on the page");
        // Copied out of the piece, so the code after the first co_await does not depend on the
        // list still being the same.
        const std::optional<PartDeliveryNote> note = pieces->first().deliveryNote;
        if (!note)
            throw std::runtime_error("the individual part has no delivery note");
        if (!note->pdfFileUrl || note->pdfFileUrl->isEmpty())
            throw std::runtime_error("the delivery note has no PDF address");
        // Only an http(s) address is fetched, and an error answer is never saved as the note.
        QByteArray bytes;
        // An error with a status code is replaced by a general sentence. One with code 0 is
        // rethrown unchanged, so documentFailureText() receives the original exception.
        try {
            const QString address = *note->pdfFileUrl;
            bytes = co_await guard(urlDownloadBinary(address));
        } catch (const DownloadError &error) {
            if (error.statusCode() != 0)
                throw std::runtime_error("Fehler beim Herunterladen der Datei");
            throw;
        }
        // The number was typed by whoever took the delivery in: it names a file only in its safe form.
        // A slash in a number ("LS/7") is part of the name, not a folder.
        QString number = note->partDeliveryNoteNumber;
        // Replaced before safeFileName() sees the text: "LS/7" becomes "LS_7" and the name passed
        // on is "Lieferschein_LS_7".
        number.replace(u'/', u'_').replace(u'\\', u'_');
        const QString name = safeFileName(QStringLiteral("Lieferschein_") + number, QStringLiteral(".pdf"));
        const QString path = co_await guard(saveDocument(bytes, name, true));
        openSaved(path);
        emitState(state().with(PartDetailsStatus::loaded));
    };
    return runStep(body, QStringLiteral("Fehler beim Laden des Lieferscheins für Teil "),
                   QStringLiteral("Fehler beim Laden des Lieferscheins"));
}

void PartDetailsBloc::add(const GeneratePartLabelPdf &event)
{
    run(onLabels(event.individualParts), QStringLiteral("GeneratePartLabelPdf"));
}

QCoro::Task<void> PartDetailsBloc::onLabels(QList<IndividualPart> pieces)
{
    const std::function<QCoro::Task<void>()> body = [this, pieces]() -> QCoro::Task<void> {
        QStringList shorts;
        for (const IndividualPart &piece : pieces)
            shorts << piece.shortId;
        std::optional<QStringList> list = shorts;
        const QString path = co_await guard(m_parts->getLabelPdf(list));
        // An empty path means there is nothing to print; the step ends without a message.
        if (path.isEmpty()) {
            emitState(state().with(PartDetailsStatus::loaded));
            co_return;
        }
        if (!m_printer)
            throw std::runtime_error("Es ist kein Drucker eingerichtet");
        // The print dialog is modal: the page must not wait under its busy overlay meanwhile.
        emitState(state().with(PartDetailsStatus::loaded));
        // The local copy keeps the printer alive while the dialog is open, even if the bloc is
        // destroyed meanwhile.
        const std::shared_ptr<PdfPrinter> printer = m_printer;
        printSavedPdf(*printer, path, QStringLiteral("Etikett ") + shorts.join(QStringLiteral(", ")));
    };
    return runStep(body, QStringLiteral("Fehler beim erstellen der PDF in den Teilen "),
                   QStringLiteral("Fehler bei der PDF Erstellung"));
}

void PartDetailsBloc::add(const EditPart &event)
{
    save(event.part, false, QStringLiteral("EditPart"));
}

// Needs a product in the state, which is dereferenced unchecked. A number is generated only if the
// field was left empty; a typed one is kept.
QCoro::Task<Part> PartDetailsBloc::prepareRecord(Part part, bool)
{
    // ProductDialogBody::submit() sends both marks as false, so they are taken from here. The
    // reference points into the state: a co_await added before its last use would call for a copy.
    const Part &stored = *state().part;
    if (part.partNumber.isEmpty())
        part.partNumber = generatedPartNumber(part);
    // The editor neither shows nor reads the favourite and hidden marks; saving must not drop them.
    part.favorite = stored.favorite;
    part.hidden = stored.hidden;
    co_return part;
}

void PartDetailsBloc::add(const DeleteIndividualPart &event)
{
    run(onDeletePiece(event.individualPart), QStringLiteral("DeleteIndividualPart"));
}

QCoro::Task<void> PartDetailsBloc::onDeletePiece(IndividualPart piece)
{
    const std::function<QCoro::Task<void>()> body = [this, piece]() -> QCoro::Task<void> {
        co_await guard(m_parts->deleteIndividualPart(piece));
        emitState(state().with(PartDetailsStatus::loaded));
        // Back to the first page, because the deleted piece may have been the last one on the
        // current page. A failed deletion throws before this line and leaves the list as it was.
        add(LoadIndividualParts{.offset = 0});
    };
    return runStep(body, QStringLiteral("Fehler beim Löschen eines individuellen Produkts "),
                   QStringLiteral("Beim Löschen des Produktes ist ein Fehler aufgetreten"));
}

void PartDetailsBloc::add(const DeletePart &event)
{
    remove(event.part, QStringLiteral("DeletePart"));
}

} // namespace parts
