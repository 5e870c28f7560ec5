#pragma once

#include <memory>

#include <QCoro/QCoroTask>

class DeviceRepository;
class ErrorRepository;
class JobRepository;
class QWidget;

namespace jobs {

class JobBloc;

// The filter dialogs of the job list: views over the holder's state that send its toggle events.
// Each completes with false when closed (the close icon gives no value).
QCoro::Task<bool> showFilterMoreDialog(QWidget *from, JobBloc &bloc);
QCoro::Task<bool> showFilterStatusDialog(QWidget *from, JobBloc &bloc);
QCoro::Task<bool> showFilterDeviceGroupDialog(QWidget *from, JobBloc &bloc);

// The shop's open order items; every tick and delete goes to the backend at once.
QCoro::Task<void> showOrderListDialog(QWidget *from, std::shared_ptr<JobRepository> jobs);

// Looks up the catalogue price of one repair error on one device; changes nothing.
QCoro::Task<void> showFindPriceDialog(QWidget *from, std::shared_ptr<DeviceRepository> devices,
                                      std::shared_ptr<ErrorRepository> errors);

} // namespace jobs
