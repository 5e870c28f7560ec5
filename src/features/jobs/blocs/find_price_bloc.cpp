#include "features/jobs/blocs/find_price_bloc.h"

#include <QTextStream>

#include "core/bloc/state_with_status.h"
#include "core/utils/shown_error.h"
#include "device_repository/device_repository.h"

namespace jobs {

FindPriceBloc::FindPriceBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ErrorRepository> errors,
                             QObject *parent)
    : Bloc<FindPriceState>(QStringLiteral("FindPriceBloc"), FindPriceState{}, parent)
    , m_devices(std::move(devices))
    , m_errors(std::move(errors))
{
}

double FindPriceBloc::priceOf(const Device &device, const Error &error)
{
    for (const ErrorPrice &entry : device.errorPrices) {
        if (entry.error.errorIndex == error.errorIndex && entry.error.name == error.name &&
            entry.error.description == error.description)
            return entry.enabled ? entry.priceB2c.value_or(0.0) : 0.0;
    }
    return 0.0;
}

void FindPriceBloc::add(const SelectDevice &event)
{
    // A later choice makes an earlier device load stale.
    ++m_deviceRequest;
    if (!event.device) {
        FindPriceState next = state();
        next.device.reset();
        next.error.reset();
        emitState(next);
        return;
    }
    run(onSelectDevice(*event.device), QStringLiteral("SelectDevice"));
}

QCoro::Task<void> FindPriceBloc::onSelectDevice(Device device)
{
    const quint64 request = m_deviceRequest;
    try {
        const Device loaded = co_await guard(m_devices->getDeviceById(device.deviceId));
        if (request != m_deviceRequest)
            co_return;
        FindPriceState next = state();
        next.device = loaded;
        next.error.reset();
        emitState(next);
    } catch (const std::exception &error) {
        // A failed look-up is not worth the log file: it changes no data.
        QTextStream(stdout) << "Fehler beim Laden des Geräts " << error.what() << Qt::endl;
        if (request != m_deviceRequest)
            co_return;
        emitState(stateWithStatus(state(), FindPriceStatus::error, shownErrorText(error)));
    }
}

void FindPriceBloc::add(const SelectError &event)
{
    FindPriceState next = state();
    next.error = event.error;
    emitState(next);
    if (event.error)
        add(SetPrice{});
}

void FindPriceBloc::add(const SetPrice &)
{
    FindPriceState next = state();
    next.price = state().device && state().error ? priceOf(*state().device, *state().error) : 0.0;
    next.status = FindPriceStatus::gotPrice;
    emitState(next);
}

} // namespace jobs
