#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "bought_device_repository/models/bought_device_export_filter.h"
#include "core/bloc/paged_list_bloc.h"
#include "core/bloc/state_with_status.h"

class BoughtDeviceRepository;

namespace bought_devices {

enum class BoughtDeviceStatus { loading, loaded, error, csvSuccess };

struct BoughtDeviceState : SearchedListState<BoughtDevice, BoughtDeviceStatus> {
    bool showSold = false;

    bool operator==(const BoughtDeviceState &) const = default;

    // Keeps everything else; the message is kept unless given.
    BoughtDeviceState copyWith(BoughtDeviceStatus nextStatus, std::optional<QString> nextMessage = std::nullopt) const
    {
        return stateWithStatus(*this, nextStatus, std::move(nextMessage));
    }
};

struct BoughtDeviceSubscribe {};
// Absent values keep the state's; `reset` starts again at the first page without search text.
struct LoadBoughtDevices {
    std::optional<int> offset{};
    std::optional<QString> query{};
    std::optional<bool> showSold{};
    bool reset = false;
};
// The range counts only for `sold`.
struct ExportCsvBoughtDevice {
    BoughtDeviceExportFilter filter = BoughtDeviceExportFilter::all;
    std::optional<QDateTime> start{};
    std::optional<QDateTime> end{};
};

// The bought-device list's holder: one page of 25 purchases, all or only the sold ones, with search,
// live reload and the backend's CSV export.
class BoughtDeviceBloc : public PagedListBloc<BoughtDeviceState> {
    Q_OBJECT

public:
    explicit BoughtDeviceBloc(std::shared_ptr<BoughtDeviceRepository> repository, QObject *parent = nullptr);

    void add(const BoughtDeviceSubscribe &event);
    void add(const LoadBoughtDevices &event);
    void add(const ExportCsvBoughtDevice &event);

private:
    QCoro::Task<void> onLoad(LoadBoughtDevices event);
    QCoro::Task<void> onExport(ExportCsvBoughtDevice event);
    void onClose() override;

    std::shared_ptr<BoughtDeviceRepository> m_repository;
};

} // namespace bought_devices
