#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "core/bloc/bloc_base.h"
#include "core/bloc/text_controller.h"
#include "customer_repository/models/customer.h"

class BoughtDeviceRepository;
class CustomerRepository;

namespace bought_devices {

enum class SellBoughtDeviceStatus { initial, loading, success, error };

// The two inputs of the sale page, kept by the holder for the page's whole life.
struct SellBoughtDeviceInputs {
    std::shared_ptr<TextController> customer = std::make_shared<TextController>();
    std::shared_ptr<TextController> price = std::make_shared<TextController>();

    bool operator==(const SellBoughtDeviceInputs &) const = default;
};

struct SellBoughtDeviceState {
    SellBoughtDeviceStatus status = SellBoughtDeviceStatus::initial;
    BoughtDevice boughtDevice;
    std::optional<Customer> customer;
    std::optional<QString> message;
    SellBoughtDeviceInputs inputs;

    bool operator==(const SellBoughtDeviceState &) const = default;
};

// The sale of a bought device: the buyer, the price and the saved sale.
class SellBoughtDeviceBloc : public Bloc<SellBoughtDeviceState> {
    Q_OBJECT

public:
    SellBoughtDeviceBloc(BoughtDevice device, std::shared_ptr<BoughtDeviceRepository> boughtDevices,
                         std::shared_ptr<CustomerRepository> customers, double projectedSalePrice,
                         QObject *parent = nullptr);

    std::shared_ptr<CustomerRepository> customerRepository() const { return m_customers; }

    // None drops the chosen buyer.
    void changeCustomer(std::optional<Customer> customer);
    // Saves the sale at `price`; the price the last successful sale was saved at stays readable.
    void sellDevice(double price);
    double soldPrice() const { return m_soldPrice; }

private:
    QCoro::Task<void> onSell(double price);

    std::shared_ptr<BoughtDeviceRepository> m_boughtDevices;
    std::shared_ptr<CustomerRepository> m_customers;
    double m_soldPrice = 0;
};

} // namespace bought_devices
