#include "features/master_data/blocs/add_device_bloc.h"

#include <QVariant>

#include "core/bloc/state_with_status.h"
#include "core/local_cache.h"
#include "core/utils/shown_error.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"

namespace master_data {

namespace {

// The B2B net price derived from a B2C gross price (19 % VAT, rounded down to the shop's factor).
constexpr double addDeviceNetFactor = 0.84;

} // namespace

AddDeviceBloc::AddDeviceBloc(std::optional<Device> device, std::shared_ptr<DeviceRepository> devices,
                             std::shared_ptr<ErrorRepository> errors, QObject *parent)
    : MasterDataEditorBloc(QStringLiteral("AddDeviceBloc"), QStringLiteral("Device"), AddDeviceState{.device = device},
                           &AddDeviceState::device,
                           {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen eines Geräts ")},
                            .update = {.logSentence = QStringLiteral("Fehler beim Bearbeiten eines Geräts ")},
                            .remove = {.logSentence = QStringLiteral("Fehler beim Löschen eines Geräts ")}},
                           {.create = callOf(devices, &DeviceRepository::createDevice),
                            .remove = callOf(devices, &DeviceRepository::deleteDevice)},
                           parent)
    , m_handedIn(std::move(device))
    , m_devices(std::move(devices))
    , m_errors(std::move(errors))
{
}

QString AddDeviceBloc::catalogueMissingText()
{
    return QStringLiteral("Die Fehlerdatenbank ist nicht geladen; ohne sie würden alle Reparaturpreise des Geräts "
                          "gelöscht. Bitte öffnen Sie das Gerät erneut.");
}

void AddDeviceBloc::add(const LoadDevice &)
{
    run(onLoadDevice(), QStringLiteral("LoadDevice"));
}

void AddDeviceBloc::add(const LoadErrors &)
{
    run(onLoadErrors(), QStringLiteral("LoadErrors"));
}

void AddDeviceBloc::add(const EditMode &)
{
    AddDeviceState next = state();
    next.status = AddDeviceStatus::loaded;
    next.editing = !next.editing;
    emitState(next);
}

void AddDeviceBloc::emitPrices(QList<ErrorPrice> prices)
{
    AddDeviceState next = state();
    next.status = AddDeviceStatus::loaded;
    next.errorPrices = std::move(prices);
    emitState(next);
}

void AddDeviceBloc::add(const DeactivateAllOptions &)
{
    QList<ErrorPrice> prices = state().errorPrices;
    for (ErrorPrice &price : prices)
        price.enabled = false;
    emitPrices(prices);
}

void AddDeviceBloc::add(const SyncPrices &)
{
    QList<ErrorPrice> prices = state().errorPrices;
    for (ErrorPrice &price : prices) {
        if (price.priceB2c)
            price.priceB2b = *price.priceB2c * addDeviceNetFactor;
    }
    emitPrices(prices);
}

void AddDeviceBloc::add(const ChangeErrorPrice &event)
{
    QList<ErrorPrice> prices = state().errorPrices;
    ErrorPrice entry = event.errorPrice;
    entry.error = event.error;
    for (ErrorPrice &price : prices) {
        if (price.error.errorIndex == event.error.errorIndex) {
            price = entry;
            emitPrices(prices);
            return;
        }
    }
    prices << entry;
    emitPrices(prices);
}

void AddDeviceBloc::add(const UpdateErrorPrice &event)
{
    QList<ErrorPrice> prices = state().errorPrices;
    for (ErrorPrice &price : prices) {
        if (price.error.errorIndex == event.errorPrice.error.errorIndex)
            price = event.errorPrice;
    }
    emitPrices(prices);
}

QCoro::Task<void> AddDeviceBloc::onLoadDevice()
{
    if (m_handedIn)
        co_await loadRecord();
    add(LoadErrors{});
}

QCoro::Task<Device> AddDeviceBloc::fetchRecord()
{
    return m_devices->getDeviceById(m_handedIn->deviceId);
}

QCoro::Task<void> AddDeviceBloc::onLoadErrors()
{
    emitStatus(AddDeviceStatus::loading);
    try {
        const QString search;
        // No count: the editor needs every error of the catalogue.
        const ErrorQuery query{.count = std::nullopt};
        const auto [total, errors] = co_await guard(m_errors->queryErrors(search, query));
        Q_UNUSED(total);
        const std::optional<Device> device = state().device;
        QList<ErrorPrice> prices;
        prices.reserve(errors.size());
        for (const Error &error : errors) {
            std::optional<ErrorPrice> stored;
            if (device) {
                for (const ErrorPrice &price : device->errorPrices) {
                    if (price.error.errorIndex == error.errorIndex) {
                        stored = price;
                        break;
                    }
                }
            }
            if (stored) {
                stored->error = error; // the catalogue's current name and description
                prices << *stored;
            } else {
                prices << ErrorPrice{.error = error, .priceB2c = 0.0, .priceB2b = 0.0, .enabled = true};
            }
        }
        AddDeviceState loaded = state();
        loaded.status = AddDeviceStatus::loaded;
        loaded.errors = errors;
        loaded.errorPrices = prices;
        emitState(loaded);
    } catch (const std::exception &error) {
        emitFailure(shownErrorText(error));
    }
}

// Without the catalogue the price list is empty, and storing it would erase every price.
std::optional<AddDeviceState> AddDeviceBloc::refusedSave() const
{
    if (state().errors)
        return std::nullopt;
    return stateWithStatus(state(), AddDeviceStatus::error, catalogueMissingText());
}

void AddDeviceBloc::recordCreated(const Device &device)
{
    cache().insert(QStringLiteral("createdDevice"), QVariant::fromValue(device));
}

QCoro::Task<Device> AddDeviceBloc::updateRecord(Device loaded, Device edited)
{
    return m_devices->updateDevice(std::move(edited), std::move(loaded));
}

} // namespace master_data
