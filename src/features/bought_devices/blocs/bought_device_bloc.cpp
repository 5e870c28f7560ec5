#include "features/bought_devices/blocs/bought_device_bloc.h"

#include <functional>

#include "bought_device_repository/bought_device_repository.h"

namespace bought_devices {

BoughtDeviceBloc::BoughtDeviceBloc(std::shared_ptr<BoughtDeviceRepository> repository, QObject *parent)
    : PagedListBloc<BoughtDeviceState>(QStringLiteral("BoughtDeviceBloc"), BoughtDeviceState{}, parent)
    , m_repository(std::move(repository))
{
}

void BoughtDeviceBloc::onClose()
{
    stopTopic(m_repository);
}

void BoughtDeviceBloc::add(const BoughtDeviceSubscribe &)
{
    reloadOnTopic(m_repository->boughtDevice(), [this] {
        return onLoad(LoadBoughtDevices{.offset = state().offset, .query = state().query, .reset = false});
    });
}

void BoughtDeviceBloc::add(const LoadBoughtDevices &event)
{
    run(onLoad(event), QStringLiteral("LoadBoughtDevices"));
}

QCoro::Task<void> BoughtDeviceBloc::onLoad(LoadBoughtDevices event)
{
    const std::optional<QString> asked = event.reset ? std::optional<QString>(QString()) : event.query;
    const QString search = asked.value_or(state().query.value_or(QString()));
    const bool showSold = event.showSold.value_or(state().showSold);
    const std::optional<int> requested = event.reset ? 0 : (event.offset ? event.offset : state().offset);
    const std::function fetch = [repository = m_repository, showSold](QString text, int offset) {
        return repository->queryBoughtDevices(std::move(text), offset, showSold);
    };
    // The loading state already names the page and search asked for; a failure forgets the filter.
    ListLoadRules<BoughtDeviceState> rules{.failureSentence = QStringLiteral("Failed to load bought devices: "),
                                           .kept = KeptListQuery::searched,
                                           .keep = [showSold, requested, search](BoughtDeviceState &next) {
                                               if (next.status == BoughtDeviceStatus::error)
                                                   return;
                                               next.showSold = showSold;
                                               if (next.status == BoughtDeviceStatus::loading) {
                                                   next.offset = requested.value_or(0);
                                                   next.query = search;
                                               }
                                           }};
    co_await loadPage(requested, asked, fetch, std::move(rules));
}

void BoughtDeviceBloc::add(const ExportCsvBoughtDevice &event)
{
    run(onExport(event), QStringLiteral("ExportCsvBoughtDevice"));
}

QCoro::Task<void> BoughtDeviceBloc::onExport(ExportCsvBoughtDevice event)
{
    const auto download = [this, event]() -> QCoro::Task<BoughtDeviceState> {
        const std::optional<QDateTime> start =
            event.filter == BoughtDeviceExportFilter::sold ? event.start : std::nullopt;
        const std::optional<QDateTime> end = event.filter == BoughtDeviceExportFilter::sold ? event.end : std::nullopt;
        co_await guard(m_repository->downloadCsv(event.filter, start, end));
        co_return state().copyWith(BoughtDeviceStatus::csvSuccess);
    };
    return exportCsv(download, QStringLiteral("Fehler beim Exportieren der Ankäufe "));
}

} // namespace bought_devices
