#include "features/settings/general_settings/blocs/additional_pdfs_bloc.h"

#include <QFileInfo>

#include "core/bloc/replace_if_given.h"
#include "features/settings/general_settings/blocs/settings_rows.h"
#include "shop_repository/shop_repository.h"

namespace settings {

AdditionalPdfItemData AdditionalPdfItemData::copyWith(QByteArray content, QString pickedFile) const
{
    AdditionalPdfItemData next = *this;
    next.bytes = std::move(content);
    next.file = std::move(pickedFile);
    return next;
}

AdditionalPdfsState AdditionalPdfsState::initial(Shop shop)
{
    AdditionalPdfsState state;
    for (const ShopAdditionalPdf &pdf : shop.additionalPdfs)
        state.itemsData.append(
            {pdf, std::nullopt, std::nullopt, std::make_shared<TextController>(pdf.displayName().value_or(QString()))});
    state.shop = std::move(shop);
    return state;
}

AdditionalPdfsState AdditionalPdfsState::copyWith(AdditionalPdfsStatus nextStatus,
                                                  std::optional<QList<AdditionalPdfItemData>> items,
                                                  std::optional<QString> nextMessage) const
{
    AdditionalPdfsState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.itemsData, std::move(items));
    replaceIfGiven(next.message, std::move(nextMessage));
    return next;
}

AdditionalPdfsBloc::AdditionalPdfsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                       CurrentShopSource currentShop, SettingsFileReader reader, QObject *parent)
    : Bloc<AdditionalPdfsState>(QStringLiteral("AdditionalPdfsBloc"), AdditionalPdfsState::initial(std::move(shop)),
                                parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
    , m_reader(reader ? std::move(reader) : defaultSettingsFileReader())
{
}

void AdditionalPdfsBloc::readFailed(const std::exception &error)
{
    emitState(state().copyWith(AdditionalPdfsStatus::error, std::nullopt, QString::fromUtf8(error.what())));
}

void AdditionalPdfsBloc::add(const AdditionalPdfsEvent::AddElement &event)
{
    if (event.file)
        run(onAdd(*event.file), QStringLiteral("AddElement"));
}

QCoro::Task<void> AdditionalPdfsBloc::onAdd(QString file)
{
    try {
        const QByteArray content = co_await guard(m_reader(file));
        QList<AdditionalPdfItemData> items = state().itemsData;
        const ShopAdditionalPdf pdf(QString(), state().shop.shopNumber, QString(), std::nullopt, std::nullopt);
        items.append({pdf, file, content, std::make_shared<TextController>(QFileInfo(file).fileName())});
        emitState(state().copyWith(AdditionalPdfsStatus::loaded, items));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        readFailed(error);
    }
}

void AdditionalPdfsBloc::add(const AdditionalPdfsEvent::ReplaceFile &event)
{
    if (event.file)
        run(onReplace(event.index, *event.file), QStringLiteral("ReplaceFile"));
}

QCoro::Task<void> AdditionalPdfsBloc::onReplace(int index, QString file)
{
    try {
        const QByteArray content = co_await guard(m_reader(file));
        QList<AdditionalPdfItemData> items = state().itemsData;
        if (index < 0 || index >= items.size())
            co_return;
        items[index] = items[index].copyWith(content, file);
        emitState(state().copyWith(AdditionalPdfsStatus::loaded, items));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        readFailed(error);
    }
}

void AdditionalPdfsBloc::add(const AdditionalPdfsEvent::RemoveElement &event)
{
    if (std::optional<QList<AdditionalPdfItemData>> items = withoutRow(state().itemsData, event.index))
        emitState(state().copyWith(AdditionalPdfsStatus::loaded, std::move(*items)));
}

void AdditionalPdfsBloc::add(const AdditionalPdfsEvent::ChangeDisplayName &event)
{
    // The text stays in the row's controller, where the save reads it; a new state lets the page know.
    if (event.index >= 0 && event.index < state().itemsData.size())
        state().itemsData[event.index].name->setText(event.text);
    emitState(state().copyWith(AdditionalPdfsStatus::loaded));
}

void AdditionalPdfsBloc::add(const AdditionalPdfsEvent::SaveChanges &)
{
    if (m_saves.isRunning())
        return;
    run(onSave(), QStringLiteral("SaveChanges"));
}

QCoro::Task<void> AdditionalPdfsBloc::onSave()
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(AdditionalPdfsStatus::loading));
    const QList<AdditionalPdfItemData> rows = state().itemsData;
    try {
        QList<ShopAdditionalPdf> pdfs;
        for (const AdditionalPdfItemData &row : rows) {
            QString fileName = row.pdf.fileName();
            if (row.file && row.bytes) {
                const QByteArray upload = *row.bytes;
                fileName = co_await guard(m_repository->uploadShopAdditionalPdf(upload));
            }
            const QString typed = row.name->text().trimmed();
            const std::optional<QString> displayName = typed.isEmpty() ? row.pdf.displayName() : typed;
            pdfs.append(ShopAdditionalPdf(row.pdf.shopAdditionalPdfId(), row.pdf.shopNumber(), fileName,
                                          row.pdf.fileUrl(), displayName));
        }
        const Shop toSave = newestShopOr(m_currentShop, state().shop).copyWith({.additionalPdfs = pdfs});
        const Shop saved = co_await guard(m_repository->updateShopData(toSave, false));
        saving.finish();
        emitState(
            AdditionalPdfsState::initial(saved).copyWith(AdditionalPdfsStatus::saved, std::nullopt, state().message));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(AdditionalPdfsStatus::error, std::nullopt, text));
    }
}

} // namespace settings
