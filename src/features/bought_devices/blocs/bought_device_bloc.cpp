#include "features/bought_devices/blocs/bought_device_bloc.h"

#include "bought_device_repository/bought_device_repository.h"
#include "core/topics/topic_stream.h"

namespace bought_devices {

BoughtDeviceBloc::BoughtDeviceBloc(std::shared_ptr<BoughtDeviceRepository> repository, QObject *parent)
    : Bloc<BoughtDeviceState>(QStringLiteral("BoughtDeviceBloc"), BoughtDeviceState{}, parent)
    , m_repository(std::move(repository))
{
}

void BoughtDeviceBloc::onClose()
{
    QObject::disconnect(m_subscription);
    run(
        [](std::shared_ptr<BoughtDeviceRepository> repository) -> QCoro::Task<void> {
            co_await repository->cancelSubscription();
        }(m_repository),
        QStringLiteral("cancelSubscription"));
}

void BoughtDeviceBloc::add(const BoughtDeviceSubscribe &)
{
    QObject::disconnect(m_subscription);
    m_subscription = connect(m_repository->boughtDevice(), &TopicStream::message, this, [this](const TopicMessage &) {
        add(LoadBoughtDevices{.offset = state().offset, .query = state().query, .reset = false});
    });
}

void BoughtDeviceBloc::add(const LoadBoughtDevices &event)
{
    run(onLoad(event), QStringLiteral("LoadBoughtDevices"));
}

QCoro::Task<void> BoughtDeviceBloc::onLoad(LoadBoughtDevices event)
{
    const QString search = event.reset ? QString() : event.query.value_or(state().query.value_or(QString()));
    const bool showSold = event.showSold.value_or(state().showSold);
    const std::optional<int> requested = event.reset ? 0 : (event.offset ? event.offset : state().offset);
    const std::optional<qint64> previousTotal = state().totalDocumentCount;

    BoughtDeviceState loading;
    loading.status = BoughtDeviceStatus::loading;
    loading.totalDocumentCount = previousTotal;
    loading.offset = requested.value_or(0);
    loading.query = search;
    loading.showSold = showSold;
    emitState(loading);

    const int offset =
        clampListOffset(requested, previousTotal ? std::optional<int>(int(*previousTotal)) : std::nullopt);
    const quint64 ticket = m_latestLoad.start();
    try {
        const auto [count, page] = co_await guard(m_repository->queryBoughtDevices(search, offset, showSold));
        // A newer search, page or filter was asked for meanwhile: its answer decides what is shown.
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        BoughtDeviceState loaded;
        loaded.status = BoughtDeviceStatus::loaded;
        loaded.data = page;
        loaded.totalDocumentCount = count;
        loaded.offset = offset;
        loaded.query = search;
        loaded.showSold = showSold;
        emitState(loaded);
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        const QString text = logError(QStringLiteral("Failed to load bought devices: "), error);
        BoughtDeviceState failed;
        failed.status = BoughtDeviceStatus::error;
        failed.totalDocumentCount = std::nullopt;
        failed.offset = std::nullopt;
        failed.message = text;
        emitState(failed);
    }
}

void BoughtDeviceBloc::add(const ExportCsvBoughtDevice &event)
{
    run(onExport(event), QStringLiteral("ExportCsvBoughtDevice"));
}

QCoro::Task<void> BoughtDeviceBloc::onExport(ExportCsvBoughtDevice event)
{
    emitState(state().copyWith(BoughtDeviceStatus::loading));
    try {
        const std::optional<QDateTime> start =
            event.filter == BoughtDeviceExportFilter::sold ? event.start : std::nullopt;
        const std::optional<QDateTime> end = event.filter == BoughtDeviceExportFilter::sold ? event.end : std::nullopt;
        co_await guard(m_repository->downloadCsv(event.filter, start, end));
        emitState(state().copyWith(BoughtDeviceStatus::csvSuccess));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Exportieren der Ankäufe "), error);
        emitState(state().copyWith(BoughtDeviceStatus::error,
                                   QStringLiteral("CSV Datei konnte nicht erstellt werden (") + text + u')'));
    }
}

} // namespace bought_devices
