#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include "bought_device_repository/models/bought_device_export_filter.h"

class DateTimePickers;
class DialogService;
class QLabel;
class QPushButton;

namespace bought_devices {

class BoughtDeviceBloc;

// The choice of what the CSV export of bought devices holds: all, the available or the sold ones, the
// sold ones within a range of days. "CSV Export" hands the choice to the list's holder and closes.
class ExportBoughtDevicesDialog : public QWidget {
    Q_OBJECT

public:
    ExportBoughtDevicesDialog(BoughtDeviceBloc &bloc, std::shared_ptr<DateTimePickers> pickers,
                              QDateTime now = QDateTime::currentDateTime(), QWidget *parent = nullptr);

    BoughtDeviceExportFilter filter() const { return m_filter; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }

    void chooseFilter(BoughtDeviceExportFilter filter);
    // Sends the export and asks to be closed.
    void exportCsv();

Q_SIGNALS:
    void closeRequested();

private:
    QCoro::Task<void> pickDate(bool start);
    void render();

    BoughtDeviceBloc &m_bloc;
    std::shared_ptr<DateTimePickers> m_pickers;
    BoughtDeviceExportFilter m_filter = BoughtDeviceExportFilter::all;
    QDateTime m_start;
    QDateTime m_end;
    QList<QPushButton *> m_segments;
    QWidget *m_range = nullptr;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
};

// Shows the dialog in the kit's frame over `context` and completes when it was closed.
QCoro::Task<void> showExportBoughtDevicesDialog(QWidget *context, BoughtDeviceBloc &bloc,
                                                std::shared_ptr<DialogService> dialogs,
                                                std::shared_ptr<DateTimePickers> pickers);

} // namespace bought_devices
