#include "features/branches/blocs/add_branch_bloc.h"

#include "api_repository/api_error.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/remove_picked_or_stored_file.h"
#include "core/bloc/state_with_status.h"
#include "core/utils/file_helpers.h"
#include "core/utils/read_picked_file.h"

namespace branches {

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
    emitState(stateWithStatus(state(), AddBranchStatus::loading));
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
        AddBranchState loaded = stateWithStatus(state(), AddBranchStatus::loaded);
        loaded.currentPdfBytes = std::move(bytes);
        emitState(std::move(loaded));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &) {
        AddBranchState failed =
            stateWithStatus(state(), AddBranchStatus::error, QStringLiteral("Briefpapier konnte nicht geladen werden"));
        failed.currentPdfBytes.reset();
        emitState(std::move(failed));
        emitState(stateWithStatus(state(), AddBranchStatus::loaded));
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
        AddBranchState picked = stateWithStatus(state(), AddBranchStatus::loaded);
        picked.pdfFile = file;
        picked.bytes = bytes;
        emitState(std::move(picked));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        emitState(stateWithStatus(state(), AddBranchStatus::error, QString::fromUtf8(error.what())));
    }
}

void AddBranchBloc::add(const DeletePdf &)
{
    AddBranchState next = stateWithStatus(state(), AddBranchStatus::loaded);
    removePickedOrStoredFile(next.pdfFile, next.bytes, next.currentPdfBytes, next.removeOldPdf);
    emitState(std::move(next));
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
    emitState(stateWithStatus(state(), AddBranchStatus::loading));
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
        AddBranchState stored = stateWithStatus(state(), AddBranchStatus::saved);
        stored.branch = saved;
        stored.pdfFile.reset();
        stored.bytes.reset();
        stored.removeOldPdf = false;
        emitState(std::move(stored));
        add(LoadPdf{});
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(creating ? QStringLiteral("Fehler beim Erstellen einer Filiale ")
                                               : QStringLiteral("Fehler beim Bearbeiten einer Filiale "),
                                      error);
        emitState(stateWithStatus(state(), AddBranchStatus::error, text));
    }
}

void AddBranchBloc::add(const GeocodeAddress &event)
{
    run(onGeocode(event), QStringLiteral("GeocodeAddress"));
}

QCoro::Task<void> AddBranchBloc::onGeocode(GeocodeAddress event)
{
    emitState(stateWithStatus(state(), AddBranchStatus::geocoding));
    try {
        const GeocodeResult result = co_await guard(
            m_repository->geocodeAddress(event.street.trimmed(), event.plz.trimmed(), event.city.trimmed()));
        AddBranchState geocoded = stateWithStatus(state(), AddBranchStatus::geocoded);
        geocoded.geocodeResult = result;
        emitState(std::move(geocoded));
    } catch (const BlocClosed &) {
        throw;
    } catch (const NotFoundError &) {
        emitGeocodeError(QStringLiteral("Adresse wurde nicht gefunden"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Ermitteln der Koordinaten einer Filiale "), error);
        emitGeocodeError(
            QStringLiteral("Der Geocoding-Dienst ist nicht erreichbar. Bitte Koordinaten von Hand eintragen."));
    }
}

void AddBranchBloc::emitGeocodeError(QString message)
{
    AddBranchState failed = stateWithStatus(state(), AddBranchStatus::geocodeError);
    failed.geocodeMessage = std::move(message);
    emitState(std::move(failed));
}

void AddBranchBloc::add(const DeleteBranch &event)
{
    run(onDelete(event.branch), QStringLiteral("DeleteBranch"));
}

QCoro::Task<void> AddBranchBloc::onDelete(Branch branch)
{
    emitState(stateWithStatus(state(), AddBranchStatus::loading));
    try {
        co_await guard(m_repository->deleteBranch(branch));
        Q_EMIT deleted();
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Löschen einer Filiale "), error);
        emitState(stateWithStatus(state(), AddBranchStatus::error, text));
    }
}

} // namespace branches
