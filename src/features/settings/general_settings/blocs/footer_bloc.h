#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

class DeviceRepository;
class ErrorRepository;

namespace settings {

enum class FooterStatus { initial, loading, loaded, saved, error, showDialog };

// A notice's targets as fetched for its rules dialog: devices, or repair errors.
struct NoticeTargets {
    QList<Device> devices;
    QList<Error> errors;

    bool operator==(const NoticeTargets &) const = default;
};

struct FooterFields {
    QList<ShopNotice> storeNotices;
    std::optional<int> index;          // the notice whose rules dialog is open or being fetched
    std::optional<NoticeTargets> data; // that notice's targets

    bool operator==(const FooterFields &) const = default;
};
using FooterState = ShopSnapshotState<FooterStatus, FooterFields>;

namespace FooterEvent {
struct AddElement {};
struct EditFooter {
    Shop shop;
};
struct LoadNoticeData {
    int index = 0;
};
struct RemoveElement {
    int index = 0;
};
struct ChangeRules {
    bool errorBased = false;
    QStringList groups;
    int index = 0;
    Shop shop; // StoreBloc's shop when the dialog was saved
};
struct ChangeMessage {
    int index = 0;
    QString text;
};
struct DialogClosed {};
} // namespace FooterEvent

// "Wird immer angezeigt", or "Wird angezeigt für 3 Gerät/e" / "... 1 Fehler".
QString noticeRuleText(const ShopNotice &notice);

class FooterBloc : public ShopSettingsBloc<FooterState> {
    Q_OBJECT

public:
    FooterBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ErrorRepository> errors,
               std::shared_ptr<ShopRepository> shops, Shop shop, QObject *parent = nullptr);

    void add(const FooterEvent::AddElement &event);
    // Ignored while a save runs.
    void add(const FooterEvent::EditFooter &event);
    void add(const FooterEvent::LoadNoticeData &event);
    void add(const FooterEvent::RemoveElement &event);
    void add(const FooterEvent::ChangeRules &event);
    void add(const FooterEvent::ChangeMessage &event);
    void add(const FooterEvent::DialogClosed &event);

    std::shared_ptr<DeviceRepository> deviceRepository() const { return m_devices; }
    std::shared_ptr<ErrorRepository> errorRepository() const { return m_errors; }

private:
    QCoro::Task<void> onLoadNoticeData(int index);
    // The rules dialog's notice and its targets, the state going to `status`.
    void showNoticeTargets(FooterStatus status, NoticeTargets targets, std::optional<int> index);

    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<ErrorRepository> m_errors;
};

} // namespace settings
