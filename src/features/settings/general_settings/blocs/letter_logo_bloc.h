#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/single_run.h"
#include "features/settings/general_settings/blocs/settings_file_access.h"
#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "shop_repository/models/shop.h"

class ShopRepository;

namespace settings {

enum class LetterLogoStatus { initial, loading, loaded, saved, error };

struct LetterLogoState {
    LetterLogoStatus status = LetterLogoStatus::initial;
    Shop store{};
    std::optional<QString> logoFile{};     // picked, not saved: the file's path
    std::optional<QByteArray> logoBytes{}; // its content after shrinking
    std::optional<QString> pdfFile{};
    std::optional<QByteArray> bytes{};
    std::optional<QByteArray> currentLogoBytes{};
    std::optional<QByteArray> currentPdfBytes{};
    std::optional<bool> removeOldLogo{};
    std::optional<bool> removeOldPdf{};
    std::optional<QString> message{};
    bool messageOverride = false; // the notice shows `message` alone

    bool operator==(const LetterLogoState &) const = default;
};

namespace LetterLogoEvent {
struct SaveChanges {};
struct Load {};
struct ChangedPdf {
    std::optional<QString> file; // none: the picker was cancelled
};
struct ChangedLogo {
    std::optional<QString> file;
};
struct DeletePdf {};
struct DeleteLogo {};
} // namespace LetterLogoEvent

class LetterLogoBloc : public Bloc<LetterLogoState> {
    Q_OBJECT

public:
    // Shrinks a picked logo under the upload limit; throws with the German message on failure.
    using LogoCompressor = std::function<QCoro::Task<QByteArray>(QByteArray)>;

    LetterLogoBloc(std::shared_ptr<ShopRepository> repository, Shop shop, LogoCompressor compressor,
                   CurrentShopSource currentShop = {}, SettingsDownloader downloader = {},
                   SettingsFileReader reader = {}, QObject *parent = nullptr);

    // Ignored while a save runs.
    void add(const LetterLogoEvent::SaveChanges &event);
    void add(const LetterLogoEvent::Load &event);
    void add(const LetterLogoEvent::ChangedPdf &event);
    void add(const LetterLogoEvent::ChangedLogo &event);
    void add(const LetterLogoEvent::DeletePdf &event);
    void add(const LetterLogoEvent::DeleteLogo &event);

private:
    QCoro::Task<void> onSave();
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onChangedPdf(QString file);
    QCoro::Task<void> onChangedLogo(QString file);
    // The bytes at `url`; none for none. Logs and throws "Shop-Datei konnte nicht geladen werden (status)"
    // for an error answer.
    QCoro::Task<std::optional<QByteArray>> loadShopFile(std::optional<QString> url);

    std::shared_ptr<ShopRepository> m_repository;
    LogoCompressor m_compressor;
    CurrentShopSource m_currentShop;
    SettingsDownloader m_downloader;
    SettingsFileReader m_reader;
    SingleRun m_saves;
};

} // namespace settings
