#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "components/record_list_screen.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"

class DateTimePickers;
class DialogService;
class QToolButton;

namespace bought_devices {

// The bought-device list: one page of 25 purchases, all of them or only the sold ones, with search,
// paging, live reload, the CSV export, the purchase page for a new or a chosen purchase and the sale
// of an available device.
class BoughtDevicesScreen : public RecordListScreen<BoughtDeviceBloc, LoadBoughtDevices, ExportCsvBoughtDevice> {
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

    QStringList dataColumns() const override;
    int columnWidth(int column) const override;
    int columnHidePriority(int column) const override;
    QList<TableCell> cells(int record) const override;
    void queryData(const QString &text, bool reset) override;
    void csvExport() override;

    void toggleSold();
    void sellElement(int record);

    // The sale price cell's tooltip: the difference to the purchase price, or that there is none.
    static QString salePriceToolTip(const BoughtDevice &device);
    // "Käufer": the buyer, else "#" and the till receipt, else "-".
    static QString buyerText(const BoughtDevice &device);

protected:
    void stateArrived() override;

private:
    QCoro::Task<void> sell(BoughtDevice device);

    std::function<QCoro::Task<bool>(QWidget *from, BoughtDevice)> m_sell;
    std::shared_ptr<DialogService> m_dialogs;
    std::shared_ptr<DateTimePickers> m_pickers;
    QToolButton *m_soldFilter = nullptr;
};

} // namespace bought_devices
