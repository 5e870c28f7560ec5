#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "bought_device_repository/models/bought_device.h"
#include "components/list_page.h"

class CustomDataTable;
class DateTimePickers;
class DialogService;
class QToolButton;

namespace bought_devices {

class BoughtDeviceBloc;

// The bought-device list: one page of 25 purchases, all of them or only the sold ones, with search,
// paging, live reload, the CSV export, the purchase page for a new or a chosen purchase and the sale
// of an available device.
class BoughtDevicesScreen : public QWidget, public ListPage {
    Q_OBJECT

public:
    struct Routes {
        // Opens the purchase page (none: a new purchase) and completes when it was left.
        std::function<QCoro::Task<void>(QWidget *from, std::optional<BoughtDevice>)> openPurchase{};
        // Opens the sale and completes with true when the device was sold.
        std::function<QCoro::Task<bool>(QWidget *from, BoughtDevice)> sell{};
    };

    BoughtDevicesScreen(BoughtDeviceBloc &bloc, Routes routes, std::shared_ptr<DialogService> dialogs,
                        std::shared_ptr<DateTimePickers> pickers, bool admin, bool narrow, QWidget *parent = nullptr);

    CustomDataTable *table() const { return m_table; }

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    int columnWidth(int column) const override;
    QList<TableCell> cells(int record) const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;
    bool hasCsvExport() const override { return true; }
    void csvExport() override;

    void toggleSold();
    void sellElement(int record);

    // The sale price cell's tooltip: the difference to the purchase price, or that there is none.
    static QString salePriceToolTip(const BoughtDevice &device);
    // "Käufer": the buyer, else "#" and the till receipt, else "-".
    static QString buyerText(const BoughtDevice &device);

private:
    QCoro::Task<void> openPurchase(std::optional<BoughtDevice> device);
    QCoro::Task<void> sell(BoughtDevice device);
    void onState();

    BoughtDeviceBloc &m_bloc;
    Routes m_routes;
    std::shared_ptr<DialogService> m_dialogs;
    std::shared_ptr<DateTimePickers> m_pickers;
    CustomDataTable *m_table = nullptr;
    QToolButton *m_soldFilter = nullptr;
};

} // namespace bought_devices
