#include "features/settings/general_settings/blocs/additional_pdfs_bloc.h"

#include <QFileInfo>

#include "core/bloc/state_with_status.h"
#include "core/utils/shown_error.h"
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

QList<AdditionalPdfItemData> additionalPdfRows(const Shop &shop)
{
    QList<AdditionalPdfItemData> rows;
    for (const ShopAdditionalPdf &pdf : shop.additionalPdfs)
        rows.append(
            {pdf, std::nullopt, std::nullopt, std::make_shared<TextController>(pdf.displayName().value_or(QString()))});
    return rows;
}

AdditionalPdfsBloc::AdditionalPdfsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                       CurrentShopSource currentShop, SettingsFileReader reader, QObject *parent)
    : Bloc<AdditionalPdfsState>(QStringLiteral("AdditionalPdfsBloc"),
                                AdditionalPdfsState(shop, {.itemsData = additionalPdfRows(shop)}), parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
    , m_reader(reader ? std::move(reader) : defaultSettingsFileReader())
{
}

void AdditionalPdfsBloc::readFailed(const std::exception &error)
{
    emitState(stateWithStatus(state(), AdditionalPdfsStatus::error, shownErrorText(error)));
}

void AdditionalPdfsBloc::showRows(QList<AdditionalPdfItemData> rows)
{
    AdditionalPdfsState next = stateWithStatus(state(), AdditionalPdfsStatus::loaded);
    next.itemsData = std::move(rows);
    emitState(std::move(next));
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
        showRows(std::move(items));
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
        showRows(std::move(items));
    } catch (const std::exception &error) {
        readFailed(error);
    }
}

void AdditionalPdfsBloc::add(const AdditionalPdfsEvent::RemoveElement &event)
{
    if (std::optional<QList<AdditionalPdfItemData>> items = withoutRow(state().itemsData, event.index))
        showRows(std::move(*items));
}

void AdditionalPdfsBloc::add(const AdditionalPdfsEvent::ChangeDisplayName &event)
{
    // The text stays in the row's controller, where the save reads it; a new state lets the page know.
    if (event.index >= 0 && event.index < state().itemsData.size())
        state().itemsData[event.index].name->setText(event.text);
    emitState(stateWithStatus(state(), AdditionalPdfsStatus::loaded));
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
    emitState(stateWithStatus(state(), AdditionalPdfsStatus::loading));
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
        AdditionalPdfsState stored(AdditionalPdfsStatus::saved, saved, {.itemsData = additionalPdfRows(saved)});
        stored.message = state().message;
        emitState(std::move(stored));
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(stateWithStatus(state(), AdditionalPdfsStatus::error, text));
    }
}

} // namespace settings
