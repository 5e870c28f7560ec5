#pragma once

#include <memory>

#include "condition_repository/models/condition.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "features/master_data/blocs/catalog_list_bloc.h"
#include "process_repository/models/process.h"
#include "status_repository/models/status.h"

class ConditionRepository;
class DeviceRepository;
class ErrorRepository;
class ProcessRepository;
class StatusRepository;

namespace master_data {

extern template class CatalogListBloc<Device>;
extern template class CatalogListBloc<Error>;
extern template class CatalogListBloc<Status>;
extern template class CatalogListBloc<Condition>;
extern template class CatalogListBloc<Process>;

using DeviceState = CatalogListState<Device>;
using ErrorState = CatalogListState<Error>;
using StatusState = CatalogListState<Status>;
using ConditionState = CatalogListState<Condition>;
using ProcessState = CatalogListState<Process>;

// The device list. The error repository is only handed to the device editor.
class DeviceBloc : public CatalogListBloc<Device> {
public:
    DeviceBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ErrorRepository> errors,
               QObject *parent = nullptr);
    const std::shared_ptr<DeviceRepository> &deviceRepository() const { return m_devices; }
    const std::shared_ptr<ErrorRepository> &errorRepository() const { return m_errors; }

private:
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<ErrorRepository> m_errors;
};

class ErrorBloc : public CatalogListBloc<Error> {
public:
    explicit ErrorBloc(std::shared_ptr<ErrorRepository> errors, QObject *parent = nullptr);
    const std::shared_ptr<ErrorRepository> &repository() const { return m_repository; }

private:
    std::shared_ptr<ErrorRepository> m_repository;
};

class StatusBloc : public CatalogListBloc<Status> {
public:
    explicit StatusBloc(std::shared_ptr<StatusRepository> statuses, QObject *parent = nullptr);
    const std::shared_ptr<StatusRepository> &repository() const { return m_repository; }

private:
    std::shared_ptr<StatusRepository> m_repository;
};

class ConditionBloc : public CatalogListBloc<Condition> {
public:
    explicit ConditionBloc(std::shared_ptr<ConditionRepository> conditions, QObject *parent = nullptr);
    const std::shared_ptr<ConditionRepository> &repository() const { return m_repository; }

private:
    std::shared_ptr<ConditionRepository> m_repository;
};

class ProcessBloc : public CatalogListBloc<Process> {
public:
    explicit ProcessBloc(std::shared_ptr<ProcessRepository> processes, QObject *parent = nullptr);
    const std::shared_ptr<ProcessRepository> &repository() const { return m_repository; }

private:
    std::shared_ptr<ProcessRepository> m_repository;
};

} // namespace master_data
