#include "features/branches/blocs/add_branch_bloc.h"

#include "api_repository/api_error.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/remove_picked_or_stored_file.h"
#include "core/bloc/state_with_status.h"
#include "core/utils/file_helpers.h"
#include "core/utils/read_picked_file.h"
#include "core/utils/shown_error.h"

namespace branches {

AddBranchBloc::AddBranchBloc(std::optional<Branch> branch, std::shared_ptr<BranchRepository> repository,
                             Downloader downloader, FileReader reader, QObject *parent)
    : EditorBloc(QStringLiteral("AddBranchBloc"), AddBranchState{.branch = std::move(branch)}, &AddBranchState::branch,
                 {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen einer Filiale ")},
                  .update = {.logSentence = QStringLiteral("Fehler beim Bearbeiten einer Filiale ")},
                  .remove = {.logSentence = QStringLiteral("Fehler beim Löschen einer Filiale ")}},
                 {.create = callOf(repository, &BranchRepository::createBranch),
                  .update = callOf(repository, &BranchRepository::updateBranch),
                  .remove = callOf(repository, &BranchRepository::deleteBranch)},
                 parent)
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
    } catch (const std::exception &error) {
        emitState(stateWithStatus(state(), AddBranchStatus::error, shownErrorText(error)));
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
    save(event.branch, false, QStringLiteral("EditBranch"));
}

void AddBranchBloc::add(const AddBranch &event)
{
    save(event.branch, true, QStringLiteral("AddBranch"));
}

QCoro::Task<Branch> AddBranchBloc::prepareRecord(Branch branch, bool)
{
    if (state().pdfFile && state().bytes) {
        const QString fileName = co_await guard(m_repository->uploadBranchPdf(*state().bytes));
        co_return branch.copyWith(std::optional<QString>(fileName));
    }
    if (state().removeOldPdf.value_or(false))
        co_return branch.copyWith(std::optional<QString>());
    co_return branch;
}

AddBranchState AddBranchBloc::savedState(const Branch &sent, const Branch &stored, bool created) const
{
    AddBranchState saved = EditorBloc::savedState(sent, stored, created);
    saved.pdfFile.reset();
    saved.bytes.reset();
    saved.removeOldPdf = false;
    return saved;
}

QCoro::Task<void> AddBranchBloc::afterSaved(bool)
{
    add(LoadPdf{});
    co_return;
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
    remove(event.branch, QStringLiteral("DeleteBranch"));
}

void AddBranchBloc::recordDeleted()
{
    Q_EMIT deleted();
}

} // namespace branches
