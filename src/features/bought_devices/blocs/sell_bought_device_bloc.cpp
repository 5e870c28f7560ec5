#include "features/bought_devices/blocs/sell_bought_device_bloc.h"

#include "bought_device_repository/bought_device_repository.h"
#include "core/bloc/state_with_status.h"
#include "core/utils/german_number.h"

namespace bought_devices {

namespace {

SellBoughtDeviceState sellInitial(BoughtDevice device, double projectedSalePrice)
{
    SellBoughtDeviceState state;
    if (device.soldDevice && device.soldDevice->buyer)
        state.customer = device.soldDevice->buyer;
    state.boughtDevice = std::move(device);
    state.inputs.price->setText(formatDecimal(projectedSalePrice));
    return state;
}

} // namespace

SellBoughtDeviceBloc::SellBoughtDeviceBloc(BoughtDevice device, std::shared_ptr<BoughtDeviceRepository> boughtDevices,
                                           std::shared_ptr<CustomerRepository> customers, double projectedSalePrice,
                                           QObject *parent)
    : Bloc<SellBoughtDeviceState>(QStringLiteral("SellBoughtDeviceBloc"),
                                  sellInitial(std::move(device), projectedSalePrice), parent)
    , m_boughtDevices(std::move(boughtDevices))
    , m_customers(std::move(customers))
{
}

void SellBoughtDeviceBloc::changeCustomer(std::optional<Customer> customer)
{
    SellBoughtDeviceState next = state();
    next.customer = std::move(customer);
    emitState(next);
}

void SellBoughtDeviceBloc::sellDevice(double price)
{
    // One sale at a time: the button is disabled while saving, and a second call is ignored too.
    if (state().status == SellBoughtDeviceStatus::loading)
        return;
    run(onSell(price), QStringLiteral("sellDevice"));
}

QCoro::Task<void> SellBoughtDeviceBloc::onSell(double price)
{
    const std::optional<Customer> customer = state().customer;
    if (!customer || !customer->customerNumber || customer->customerNumber->isEmpty()) {
        emitState(stateWithStatus(state(), SellBoughtDeviceStatus::error,
                                  QStringLiteral("Bitte wählen Sie einen Kunden für den Verkauf aus.")));
        co_return;
    }
    SellBoughtDeviceState loading = state();
    loading.status = SellBoughtDeviceStatus::loading;
    loading.message.reset();
    emitState(loading);
    try {
        const BoughtDevice stored = state().boughtDevice;
        SoldDevice sale;
        sale.soldDeviceId = stored.soldDevice ? stored.soldDevice->soldDeviceId : QString();
        sale.boughtDeviceId = stored.boughtDeviceId;
        sale.buyerCustomerNumber = customer->customerNumber;
        sale.price = price;
        sale.buyer = customer;
        const BoughtDevice changed = stored.copyWith(std::nullopt, std::nullopt, sale);
        const BoughtDevice saved = co_await guard(m_boughtDevices->updateBoughtDevice(stored, changed));
        m_soldPrice = price;
        SellBoughtDeviceState done = state();
        done.status = SellBoughtDeviceStatus::success;
        done.boughtDevice = saved;
        if (saved.soldDevice && saved.soldDevice->buyer)
            done.customer = saved.soldDevice->buyer;
        emitState(done);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Failed to sell bought device "), error);
        emitState(stateWithStatus(state(), SellBoughtDeviceStatus::error, text));
    }
}

} // namespace bought_devices
