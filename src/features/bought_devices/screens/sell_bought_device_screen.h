#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include "shop_repository/models/tax.h"

class CustomAppBar;
class CustomTextField;
class ContainerIconButton;
class FieldTable;
class LoadingOverlay;
class QVBoxLayout;

namespace bought_devices {

class SellBoughtDeviceBloc;

// The sale of a bought device: the buyer, the price, "Verkauf", then the invoice editor prefilled with
// the device's position.
class SellBoughtDeviceScreen : public QWidget {
    Q_OBJECT

public:
    // The shop's rates at the moment of the hand-over.
    using TaxRates = std::function<QList<Tax>()>;

    SellBoughtDeviceScreen(SellBoughtDeviceBloc &bloc, TaxRates taxRates, QWidget *parent = nullptr);

    // Validates and sells; public for tests that drive it directly.
    void sell();

Q_SIGNALS:
    // Left by the back arrow (false) or after the invoice editor closed following a sale (true).
    void leaveRequested(bool sold);

private:
    void buildCustomerField(QVBoxLayout *layout);
    void render();
    void onState();
    QCoro::Task<void> handOver();
    QCoro::Task<void> createCustomer();

    SellBoughtDeviceBloc &m_bloc;
    TaxRates m_taxRates;
    CustomAppBar *m_appBar = nullptr;
    FieldTable *m_table = nullptr;
    CustomTextField *m_customer = nullptr;
    CustomTextField *m_price = nullptr;
    ContainerIconButton *m_sellButton = nullptr;
    QWidget *m_scroll = nullptr;
    LoadingOverlay *m_overlay = nullptr;
};

} // namespace bought_devices
