#include "features/branches/blocs/add_branch_bloc.h"

#include "api_repository/api_error.h"
#include "branch_repository/branch_repository.h"
#include "core/utils/file_helpers.h"
#include "core/utils/read_picked_file.h"

namespace branches {

AddBranchState AddBranchState::copyWith(AddBranchStatus nextStatus, Changes changes) const
{
    AddBranchState next = *this;
    next.status = nextStatus;
    if (changes.branch)
        next.branch = std::move(changes.branch);
    next.pdfFile = changes.pdfFile.applyTo(next.pdfFile);
    next.bytes = changes.bytes.applyTo(next.bytes);
    next.currentPdfBytes = changes.currentPdfBytes.applyTo(next.currentPdfBytes);
    if (changes.removeOldPdf)
        next.removeOldPdf = changes.removeOldPdf;
    if (changes.message)
        next.message = changes.message;
    if (changes.geocodeResult)
        next.geocodeResult = changes.geocodeResult;
    if (changes.geocodeMessage)
        next.geocodeMessage = changes.geocodeMessage;
    return next;
}

AddBranchState AddBranchState::copyWith(AddBranchStatus nextStatus) const
{
    return copyWith(nextStatus, Changes{});
}

namespace {

AddBranchState addBranchInitial(std::optional<Branch> branch)
{
    AddBranchState state;
    state.branch = std::move(branch);
    return state;
}

} // namespace

AddBranchBloc::AddBranchBloc(std::optional<Branch> branch, std::shared_ptr<BranchRepository> repository,
                             Downloader downloader, FileReader reader, QObject *parent)
    : Bloc<AddBranchState>(QStringLiteral("AddBranchBloc"), addBranchInitial(std::move(branch)), parent)
    , m_repository(std::move(repository))
    , m_downloader(downloader ? std::move(downloader) : Downloader(&urlDownloadBinary))
    , m_reader(reader ? std::move(reader) : FileReader(&readPickedFile))
{
}

void AddBranchBloc::add(const LoadPdf &)
{
    run(onLoadPdf(), QStringLiteral("LoadPdf"));
}

QCoro::Task<void> AddBranchBloc::onLoadPdf()
{
    const std::optional<Branch> branch = state().branch;
    const bool hasUrl = branch && branch->branchPdfUrl && !branch->branchPdfUrl->isEmpty();
    const bool hasInline = branch && branch->branchPdf && !branch->branchPdf->isEmpty();
    if (!hasUrl && !hasInline)
        co_return;
    emitState(state().copyWith(AddBranchStatus::loading));
    try {
        std::optional<QByteArray> bytes;
        if (hasUrl) {
            bytes = co_await guard(m_downloader(*branch->branchPdfUrl));
        } else {
            try {
                bytes = decodeBase64(*branch->branchPdf);
            } catch (const std::exception &) {
                bytes = std::nullopt; // not Base64: no letterhead to show
            }
        }
        emitState(state().copyWith(AddBranchStatus::loaded, {.currentPdfBytes = OptionalChange<QByteArray>(bytes)}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &) {
        emitState(state().copyWith(AddBranchStatus::error,
                                   {.currentPdfBytes = OptionalChange<QByteArray>(cleared),
                                    .message = QStringLiteral("Briefpapier konnte nicht geladen werden")}));
        emitState(state().copyWith(AddBranchStatus::loaded));
    }
}

void AddBranchBloc::add(const ChangedPdf &event)
{
    if (!event.file)
        return;
    run(onChangedPdf(*event.file), QStringLiteral("ChangedPdf"));
}

QCoro::Task<void> AddBranchBloc::onChangedPdf(QString file)
{
    try {
        const QByteArray bytes = co_await guard(m_reader(file));
        emitState(state().copyWith(AddBranchStatus::loaded, {.pdfFile = OptionalChange<QString>(file),
                                                             .bytes = OptionalChange<QByteArray>(bytes)}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        emitState(state().copyWith(AddBranchStatus::error, {.message = QString::fromUtf8(error.what())}));
    }
}

void AddBranchBloc::add(const DeletePdf &)
{
    if (!state().pdfFile) {
        emitState(state().copyWith(AddBranchStatus::loaded,
                                   {.currentPdfBytes = OptionalChange<QByteArray>(cleared), .removeOldPdf = true}));
        return;
    }
    emitState(state().copyWith(AddBranchStatus::loaded, {.pdfFile = OptionalChange<QString>(cleared),
                                                         .bytes = OptionalChange<QByteArray>(cleared)}));
}

void AddBranchBloc::add(const EditBranch &event)
{
    run(onSave(event.branch, false), QStringLiteral("EditBranch"));
}

void AddBranchBloc::add(const AddBranch &event)
{
    run(onSave(event.branch, true), QStringLiteral("AddBranch"));
}

QCoro::Task<void> AddBranchBloc::onSave(Branch branch, bool create)
{
    // A second save while one runs would create the branch twice or upload the file twice.
    if (m_saves.isRunning())
        co_return;
    SingleRun::Run saving = m_saves.start();
    // A branch saved once from this page is changed by every later save, whatever the page sends.
    const bool creating = create && !state().branch;
    emitState(state().copyWith(AddBranchStatus::loading));
    try {
        if (state().pdfFile && state().bytes) {
            const QString fileName = co_await guard(m_repository->uploadBranchPdf(*state().bytes));
            branch = branch.copyWith(std::optional<QString>(fileName));
        } else if (state().removeOldPdf.value_or(false)) {
            branch = branch.copyWith(std::optional<QString>());
        }
        Branch saved;
        if (creating)
            saved = co_await guard(m_repository->createBranch(branch));
        else
            saved = co_await guard(m_repository->updateBranch(*state().branch, branch));
        saving.finish();
        emitState(state().copyWith(AddBranchStatus::saved, {.branch = saved,
                                                            .pdfFile = OptionalChange<QString>(cleared),
                                                            .bytes = OptionalChange<QByteArray>(cleared),
                                                            .removeOldPdf = false}));
        add(LoadPdf{});
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(creating ? QStringLiteral("Fehler beim Erstellen einer Filiale ")
                                               : QStringLiteral("Fehler beim Bearbeiten einer Filiale "),
                                      error);
        emitState(state().copyWith(AddBranchStatus::error, {.message = text}));
    }
}

void AddBranchBloc::add(const GeocodeAddress &event)
{
    run(onGeocode(event), QStringLiteral("GeocodeAddress"));
}

QCoro::Task<void> AddBranchBloc::onGeocode(GeocodeAddress event)
{
    emitState(state().copyWith(AddBranchStatus::geocoding));
    try {
        const GeocodeResult result = co_await guard(
            m_repository->geocodeAddress(event.street.trimmed(), event.plz.trimmed(), event.city.trimmed()));
        emitState(state().copyWith(AddBranchStatus::geocoded, {.geocodeResult = result}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const NotFoundError &) {
        emitState(state().copyWith(AddBranchStatus::geocodeError,
                                   {.geocodeMessage = QStringLiteral("Adresse wurde nicht gefunden")}));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Ermitteln der Koordinaten einer Filiale "), error);
        emitState(state().copyWith(
            AddBranchStatus::geocodeError,
            {.geocodeMessage =
                 QStringLiteral("Der Geocoding-Dienst ist nicht erreichbar. Bitte Koordinaten von Hand eintragen.")}));
    }
}

void AddBranchBloc::add(const DeleteBranch &event)
{
    run(onDelete(event.branch), QStringLiteral("DeleteBranch"));
}

QCoro::Task<void> AddBranchBloc::onDelete(Branch branch)
{
    emitState(state().copyWith(AddBranchStatus::loading));
    try {
        co_await guard(m_repository->deleteBranch(branch));
        Q_EMIT deleted();
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Löschen einer Filiale "), error);
        emitState(state().copyWith(AddBranchStatus::error, {.message = text}));
    }
}

} // namespace branches
