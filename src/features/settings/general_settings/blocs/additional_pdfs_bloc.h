#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/single_run.h"
#include "core/bloc/text_controller.h"
#include "features/settings/general_settings/blocs/settings_file_access.h"
#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

class ShopRepository;

namespace settings {

// One row of the page: the stored entry (or a new one), the file picked for it and its display name
// as typed. Rows are equal when they stand for the same entry, pick and controller.
struct AdditionalPdfItemData {
    ShopAdditionalPdf pdf;
    std::optional<QString> file; // the picked file's path
    std::optional<QByteArray> bytes;
    std::shared_ptr<TextController> name;

    AdditionalPdfItemData copyWith(QByteArray content, QString pickedFile) const;

    bool operator==(const AdditionalPdfItemData &) const = default;
};

enum class AdditionalPdfsStatus { initial, loading, loaded, saved, error };

struct AdditionalPdfsFields {
    QList<AdditionalPdfItemData> itemsData;

    bool operator==(const AdditionalPdfsFields &) const = default;
};
// The rows' shop is the snapshot, after a save the backend's record.
using AdditionalPdfsState = ShopSnapshotState<AdditionalPdfsStatus, AdditionalPdfsFields>;

// One row per stored entry of `shop`, with new controllers.
QList<AdditionalPdfItemData> additionalPdfRows(const Shop &shop);

namespace AdditionalPdfsEvent {
struct AddElement {
    std::optional<QString> file; // none: cancelled
};
struct ReplaceFile {
    int index = 0;
    std::optional<QString> file;
};
struct RemoveElement {
    int index = 0;
};
struct ChangeDisplayName {
    int index = 0;
    QString text;
};
struct SaveChanges {};
} // namespace AdditionalPdfsEvent

class AdditionalPdfsBloc : public Bloc<AdditionalPdfsState> {
    Q_OBJECT

public:
    AdditionalPdfsBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                       SettingsFileReader reader = {}, QObject *parent = nullptr);

    void add(const AdditionalPdfsEvent::AddElement &event);
    void add(const AdditionalPdfsEvent::ReplaceFile &event);
    void add(const AdditionalPdfsEvent::RemoveElement &event);
    void add(const AdditionalPdfsEvent::ChangeDisplayName &event);
    // Ignored while a save runs.
    void add(const AdditionalPdfsEvent::SaveChanges &event);

private:
    QCoro::Task<void> onAdd(QString file);
    QCoro::Task<void> onReplace(int index, QString file);
    QCoro::Task<void> onSave();
    void readFailed(const std::exception &error);
    void showRows(QList<AdditionalPdfItemData> rows);

    std::shared_ptr<ShopRepository> m_repository;
    CurrentShopSource m_currentShop;
    SettingsFileReader m_reader;
    SingleRun m_saves;
};

} // namespace settings
