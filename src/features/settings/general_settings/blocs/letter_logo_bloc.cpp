#include "features/settings/general_settings/blocs/letter_logo_bloc.h"

#include "core/bloc/replace_if_given.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "shop_repository/shop_repository.h"

namespace settings {

LetterLogoState LetterLogoState::copyWith(LetterLogoStatus nextStatus, const Changes &changes) const
{
    LetterLogoState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.store, changes.store);
    next.logoFile = changes.logoFile.applyTo(logoFile);
    next.logoBytes = changes.logoBytes.applyTo(logoBytes);
    next.pdfFile = changes.pdfFile.applyTo(pdfFile);
    next.bytes = changes.bytes.applyTo(bytes);
    next.currentLogoBytes = changes.currentLogoBytes.applyTo(currentLogoBytes);
    next.currentPdfBytes = changes.currentPdfBytes.applyTo(currentPdfBytes);
    replaceIfGiven(next.removeOldLogo, changes.removeOldLogo);
    replaceIfGiven(next.removeOldPdf, changes.removeOldPdf);
    replaceIfGiven(next.message, changes.message);
    next.messageOverride = changes.messageOverride;
    return next;
}

namespace {

LetterLogoState letterLogoInitial(Shop shop)
{
    LetterLogoState state;
    state.store = std::move(shop);
    return state;
}

OptionalChange<QByteArray> letterLogoBytes(const std::optional<QByteArray> &bytes)
{
    return OptionalChange<QByteArray>(bytes);
}

} // namespace

LetterLogoBloc::LetterLogoBloc(std::shared_ptr<ShopRepository> repository, Shop shop, LogoCompressor compressor,
                               CurrentShopSource currentShop, SettingsDownloader downloader, SettingsFileReader reader,
                               QObject *parent)
    : Bloc<LetterLogoState>(QStringLiteral("LetterLogoBloc"), letterLogoInitial(std::move(shop)), parent)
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
    emitState(state().copyWith(LetterLogoStatus::loading));
    const std::optional<ShopFiles> files = state().store.shopFiles;
    try {
        const std::optional<QString> pdfUrl = files ? files->pdfUrl : std::nullopt;
        const std::optional<QString> logoUrl = files ? files->logoUrl : std::nullopt;
        const std::optional<QByteArray> pdf = co_await loadShopFile(pdfUrl);
        const std::optional<QByteArray> logo = co_await loadShopFile(logoUrl);
        emitState(state().copyWith(LetterLogoStatus::loaded, {.currentLogoBytes = letterLogoBytes(logo),
                                                              .currentPdfBytes = letterLogoBytes(pdf)}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Briefpapier / Logo konnte nicht geladen werden "), error);
        emitState(state().copyWith(
            LetterLogoStatus::error,
            {.currentPdfBytes = cleared,
             .message = QStringLiteral("Briefpapier / Logo konnte nicht geladen werden (") + text + u')',
             .messageOverride = true}));
        emitState(state().copyWith(LetterLogoStatus::loaded));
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
        emitState(
            state().copyWith(LetterLogoStatus::loaded, {.pdfFile = file, .bytes = content, .removeOldPdf = false}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        // The previous pick and the stored letterhead stay.
        emitState(state().copyWith(LetterLogoStatus::error,
                                   {.message = QString::fromUtf8(error.what()), .messageOverride = true}));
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
        const QByteArray shrunk = co_await guard(m_compressor(content));
        emitState(state().copyWith(LetterLogoStatus::loaded,
                                   {.logoFile = file, .logoBytes = shrunk, .removeOldLogo = false}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logger().warning(QStringLiteral("Failed to compress logo"), text, currentStackTrace());
        emitState(state().copyWith(LetterLogoStatus::error, {.message = text, .messageOverride = true}));
    }
}

void LetterLogoBloc::add(const LetterLogoEvent::DeleteLogo &)
{
    if (!state().logoFile) {
        emitState(state().copyWith(LetterLogoStatus::loaded, {.currentLogoBytes = cleared, .removeOldLogo = true}));
        return;
    }
    emitState(state().copyWith(LetterLogoStatus::loaded, {.logoFile = cleared, .logoBytes = cleared}));
}

void LetterLogoBloc::add(const LetterLogoEvent::DeletePdf &)
{
    if (!state().pdfFile) {
        emitState(state().copyWith(LetterLogoStatus::loaded, {.currentPdfBytes = cleared, .removeOldPdf = true}));
        return;
    }
    emitState(state().copyWith(LetterLogoStatus::loaded, {.pdfFile = cleared, .bytes = cleared}));
}

void LetterLogoBloc::add(const LetterLogoEvent::SaveChanges &)
{
    if (m_saves.isRunning())
        return;
    run(onSave(), QStringLiteral("SaveChanges"));
}

QCoro::Task<void> LetterLogoBloc::onSave()
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(LetterLogoStatus::loading));
    const LetterLogoState start = state();
    const bool removeOldPdf = start.removeOldPdf.value_or(false);
    const bool removeOldLogo = start.removeOldLogo.value_or(false);
    try {
        std::optional<QString> newPdf;
        std::optional<QString> newLogo;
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
        const std::optional<QString> logo = newLogo ? newLogo : (removeOldLogo ? std::nullopt : oldLogo);
        const std::optional<QString> pdf = newPdf ? newPdf : (removeOldPdf ? std::nullopt : oldPdf);

        Shop result = start.store;
        if (logo != oldLogo || pdf != oldPdf) {
            ShopFiles files;
            files.shopNumber = start.store.shopNumber;
            files.logo = logo;
            files.pdf = pdf;
            const bool logoKept = !newLogo && !removeOldLogo && oldFiles;
            const bool pdfKept = !newPdf && !removeOldPdf && oldFiles;
            files.logoUrl = logoKept ? oldFiles->logoUrl : std::nullopt;
            files.pdfUrl = pdfKept ? oldFiles->pdfUrl : std::nullopt;
            const Shop toSave = newestShopOr(m_currentShop, start.store).copyWith({.shopFiles = files});
            try {
                result = co_await guard(m_repository->updateShopData(toSave, false));
            } catch (const BlocClosed &) {
                throw;
            } catch (const std::exception &error) {
                // The picks stay for another try; files already uploaded are not referenced yet.
                saving.finish();
                const QString text = logError(QString(), error);
                emitState(state().copyWith(LetterLogoStatus::error, {.message = text}));
                co_return;
            }
        }
        const std::optional<ShopFiles> &files = result.shopFiles;
        const std::optional<QString> pdfUrl = files ? files->pdfUrl : std::nullopt;
        const std::optional<QString> logoUrl = files ? files->logoUrl : std::nullopt;
        const std::optional<QByteArray> pdfBytes = co_await loadShopFile(pdfUrl);
        const std::optional<QByteArray> logoBytes = co_await loadShopFile(logoUrl);
        saving.finish();
        LetterLogoState::Changes changes{.store = result,
                                         .logoFile = cleared,
                                         .logoBytes = cleared,
                                         .pdfFile = cleared,
                                         .bytes = cleared,
                                         .removeOldLogo = false,
                                         .removeOldPdf = false};
        if (logoBytes)
            changes.currentLogoBytes = *logoBytes;
        if (pdfBytes)
            changes.currentPdfBytes = *pdfBytes;
        emitState(state().copyWith(LetterLogoStatus::saved, changes));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        emitState(state().copyWith(LetterLogoStatus::error,
                                   {.currentPdfBytes = cleared, .message = QString::fromUtf8(error.what())}));
    }
}

LetterLogoState LetterLogoState::copyWith(LetterLogoStatus nextStatus) const
{
    return copyWith(nextStatus, Changes{});
}

} // namespace settings
