/*
 * Loads, replaces, deletes and stores a shop's letterhead PDF and logo. Picking a file only reads
 * it into the state, beside the bytes of the stored one, and a delete also stays in the state
 * until SaveChanges. Saving uploads the picks, writes the record if a file reference changed, and
 * downloads the files again so the state shows what is stored. m_saves admits one save at a time;
 * loads and picks do not consult it.
 */
#include "features/settings/general_settings/blocs/letter_logo_bloc.h"

#include "core/bloc/remove_picked_or_stored_file.h"
#include "core/bloc/state_with_status.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "core/utils/shown_error.h"
#include "shop_repository/shop_repository.h"

namespace settings {

// An empty downloader or reader is replaced by the default one. The compressor has no default, so
// picking a logo needs one passed in.
LetterLogoBloc::LetterLogoBloc(std::shared_ptr<ShopRepository> repository, Shop shop, LogoCompressor compressor,
                               CurrentShopSource currentShop, SettingsDownloader downloader, SettingsFileReader reader,
                               QObject *parent)
    : Bloc<LetterLogoState>(QStringLiteral("LetterLogoBloc"), LetterLogoState{.store = std::move(shop)}, parent)
    , m_repository(std::move(repository))
    , m_compressor(std::move(compressor))
    , m_currentShop(std::move(currentShop))
    , m_downloader(downloader ? std::move(downloader) : defaultSettingsDownloader())
    , m_reader(reader ? std::move(reader) : defaultSettingsFileReader())
{
}

QCoro::Task<std::optional<QByteArray>> LetterLogoBloc::loadShopFile(std::optional<QString> url)
{
    if (!url)
        co_return std::nullopt;
    try {
        const QString address = *url;
        co_return co_await guard(m_downloader(address));
    } catch (const DownloadError &error) {
        // Only DownloadError is reworded, other exceptions reach the caller unchanged. A 404 gives
        // "Shop-Datei konnte nicht geladen werden (404)"; the address goes to the log but not into
        // that text.
        const QString status = QString::number(error.statusCode());
        logger().error(QStringLiteral("Request to ") + loggableFileAddress(*url) + QStringLiteral(" failed (") +
                       status + u')');
        throw std::runtime_error(
            QString(QStringLiteral("Shop-Datei konnte nicht geladen werden (") + status + u')').toStdString());
    }
}

void LetterLogoBloc::add(const LetterLogoEvent::Load &)
{
    run(onLoad(), QStringLiteral("Load"));
}

QCoro::Task<void> LetterLogoBloc::onLoad()
{
    emitState(stateWithStatusAndOverride(state(), LetterLogoStatus::loading));
    // Both addresses come from one copy taken before the first download, so a save finishing
    // meanwhile cannot mix old and new ones.
    const std::optional<ShopFiles> files = state().store.shopFiles;
    try {
        const std::optional<QString> pdfUrl = files ? files->pdfUrl : std::nullopt;
        const std::optional<QString> logoUrl = files ? files->logoUrl : std::nullopt;
        // The downloads run one after the other; if either fails, neither result reaches the
        // state.
        const std::optional<QByteArray> pdf = co_await loadShopFile(pdfUrl);
        const std::optional<QByteArray> logo = co_await loadShopFile(logoUrl);
        // state() is read again after the downloads, so a file picked in the meantime is kept.
        LetterLogoState loaded = stateWithStatusAndOverride(state(), LetterLogoStatus::loaded);
        loaded.currentLogoBytes = logo;
        loaded.currentPdfBytes = pdf;
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Briefpapier / Logo konnte nicht geladen werden "), error);
        LetterLogoState failed = stateWithStatusAndOverride(
            state(), LetterLogoStatus::error,
            QStringLiteral("Briefpapier / Logo konnte nicht geladen werden (") + text + u')', true);
        failed.currentPdfBytes.reset();
        emitState(std::move(failed));
        // The error state is replaced at once, so a listener has to show the message when that
        // state is emitted.
        emitState(stateWithStatusAndOverride(state(), LetterLogoStatus::loaded));
    }
}

void LetterLogoBloc::add(const LetterLogoEvent::ChangedPdf &event)
{
    if (!event.file)
        return;
    run(onChangedPdf(*event.file), QStringLiteral("ChangedPdf"));
}

QCoro::Task<void> LetterLogoBloc::onChangedPdf(QString file)
{
    try {
        const QByteArray content = co_await guard(m_reader(file));
        LetterLogoState picked = stateWithStatusAndOverride(state(), LetterLogoStatus::loaded);
        picked.pdfFile = file;
        picked.bytes = content;
        // The new pick takes the stored file's place, so an earlier mark to remove that file is
        // withdrawn.
        picked.removeOldPdf = false;
        emitState(std::move(picked));
    } catch (const std::exception &error) {
        // The previous pick and the stored letterhead stay.
        emitState(stateWithStatusAndOverride(state(), LetterLogoStatus::error, shownErrorText(error), true));
    }
}

void LetterLogoBloc::add(const LetterLogoEvent::ChangedLogo &event)
{
    if (!event.file)
        return;
    run(onChangedLogo(*event.file), QStringLiteral("ChangedLogo"));
}

QCoro::Task<void> LetterLogoBloc::onChangedLogo(QString file)
{
    try {
        const QByteArray content = co_await guard(m_reader(file));
        // The shrunk bytes, not the file's own, are kept and later uploaded. A failed read or
        // shrink ends in the catch, where an earlier pick stays.
        const QByteArray shrunk = co_await guard(m_compressor(content));
        LetterLogoState picked = stateWithStatusAndOverride(state(), LetterLogoStatus::loaded);
        picked.logoFile = file;
        picked.logoBytes = shrunk;
        picked.removeOldLogo = false;
        emitState(std::move(picked));
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logger().warning(QStringLiteral("Failed to compress logo"), text, currentStackTrace());
        emitState(stateWithStatusAndOverride(state(), LetterLogoStatus::error, shownErrorText(error), true));
    }
}

void LetterLogoBloc::add(const LetterLogoEvent::DeleteLogo &)
{
    LetterLogoState next = stateWithStatusAndOverride(state(), LetterLogoStatus::loaded);
    // The helper works on the copy's fields, so the change shows in one emission; the stored
    // record is untouched until a save.
    removePickedOrStoredFile(next.logoFile, next.logoBytes, next.currentLogoBytes, next.removeOldLogo);
    emitState(std::move(next));
}

void LetterLogoBloc::add(const LetterLogoEvent::DeletePdf &)
{
    LetterLogoState next = stateWithStatusAndOverride(state(), LetterLogoStatus::loaded);
    removePickedOrStoredFile(next.pdfFile, next.bytes, next.currentPdfBytes, next.removeOldPdf);
    emitState(std::move(next));
}

void LetterLogoBloc::add(const LetterLogoEvent::SaveChanges &)
{
    if (m_saves.isRunning())
        return;
    run(onSave(), QStringLiteral("SaveChanges"));
}

QCoro::Task<void> LetterLogoBloc::onSave()
{
    // finish() is called before each closing emission, so a listener that answers it with another
    // save is not turned away.
    SingleRun::Run saving = m_saves.start();
    emitState(stateWithStatusAndOverride(state(), LetterLogoStatus::loading));
    // Uploads and the new record are decided from this copy, whatever changes in the state during
    // the awaits.
    const LetterLogoState start = state();
    const bool removeOldPdf = start.removeOldPdf.value_or(false);
    const bool removeOldLogo = start.removeOldLogo.value_or(false);
    try {
        std::optional<QString> newPdf;
        std::optional<QString> newLogo;
        // The uploads come before the record is written because it needs the references they
        // return.
        if (start.pdfFile && start.bytes) {
            const QByteArray upload = *start.bytes;
            newPdf = co_await guard(m_repository->uploadShopPdf(upload));
        }
        if (start.logoFile && start.logoBytes) {
            const QByteArray upload = *start.logoBytes;
            newLogo = co_await guard(m_repository->uploadShopLogo(upload));
        }
        const std::optional<ShopFiles> &oldFiles = start.store.shopFiles;
        const std::optional<QString> oldLogo = oldFiles ? oldFiles->logo : std::nullopt;
        const std::optional<QString> oldPdf = oldFiles ? oldFiles->pdf : std::nullopt;
        // A new upload wins over a removal, and a removal over the old reference. With "a.png"
        // stored and marked for removal, the result is none, but "b.png" if a pick was uploaded
        // under that name.
        const std::optional<QString> logo = newLogo ? newLogo : (removeOldLogo ? std::nullopt : oldLogo);
        const std::optional<QString> pdf = newPdf ? newPdf : (removeOldPdf ? std::nullopt : oldPdf);

        Shop result = start.store;
        // If both references are unchanged, no record is written and the snapshot's addresses
        // serve for the downloads below.
        if (logo != oldLogo || pdf != oldPdf) {
            ShopFiles files;
            files.shopNumber = start.store.shopNumber;
            files.logo = logo;
            files.pdf = pdf;
            // An old address is kept only with its unchanged reference; otherwise it would belong
            // to the replaced or removed file. Testing oldFiles also guards the dereference below.
            const bool logoKept = !newLogo && !removeOldLogo && oldFiles;
            const bool pdfKept = !newPdf && !removeOldPdf && oldFiles;
            files.logoUrl = logoKept ? oldFiles->logoUrl : std::nullopt;
            files.pdfUrl = pdfKept ? oldFiles->pdfUrl : std::nullopt;
            // The files are laid over the newest record, so settings stored since this page was
            // opened are not set back to the snapshot's values.
            const Shop toSave = newestShopOr(m_currentShop, start.store).copyWith({.shopFiles = files});
            // A failed write is caught here, apart from the outer handler, so the bytes of the
            // stored PDF stay in the state.
            try {
                result = co_await guard(m_repository->updateShopData(toSave, false));
            } catch (const std::exception &error) {
                // The picks stay for another try; files already uploaded are not referenced yet.
                saving.finish();
                const QString text = logError(QString(), error);
                emitState(stateWithStatusAndOverride(state(), LetterLogoStatus::error, text));
                co_return;
            }
        }
        const std::optional<ShopFiles> &files = result.shopFiles;
        const std::optional<QString> pdfUrl = files ? files->pdfUrl : std::nullopt;
        const std::optional<QString> logoUrl = files ? files->logoUrl : std::nullopt;
        const std::optional<QByteArray> pdfBytes = co_await loadShopFile(pdfUrl);
        const std::optional<QByteArray> logoBytes = co_await loadShopFile(logoUrl);
        saving.finish();
        LetterLogoState saved = stateWithStatusAndOverride(state(), LetterLogoStatus::saved);
        saved.store = result;
        // With the picks and removal marks cleared and the stored record taken over, another save
        // without new edits finds equal references and writes nothing.
        saved.logoFile.reset();
        saved.logoBytes.reset();
        saved.pdfFile.reset();
        saved.bytes.reset();
        saved.removeOldLogo = false;
        saved.removeOldPdf = false;
        if (logoBytes)
            saved.currentLogoBytes = *logoBytes;
        if (pdfBytes)
            saved.currentPdfBytes = *pdfBytes;
        emitState(std::move(saved));
    } catch (const std::exception &error) {
        // Failed uploads and failed closing downloads end here, with the picks and removal marks
        // still in the state.
        saving.finish();
        LetterLogoState failed = stateWithStatusAndOverride(state(), LetterLogoStatus::error, shownErrorText(error));
        failed.currentPdfBytes.reset();
        emitState(std::move(failed));
    }
}

} // namespace settings
