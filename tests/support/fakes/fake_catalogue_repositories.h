#pragma once

// In-memory status, process, storage-place, device and estimate repositories for the job editor's
// tests: each records its calls (see CallScript) and answers from what the test put in.

#include <QMap>

#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "device_repository/device_repository.h"
#include "kva_repository/kva_repository.h"
#include "process_repository/process_repository.h"
#include "status_repository/status_repository.h"
#include "storage_place_repository/storage_place_repository.h"
#include "support/call_script.h"

class FakeStatusRepository : public StatusRepository {
public:
    CallScript script;
    TopicStream stream;
    QList<Status> statuses; // the shop's statuses; first, last and estimate status come from them

    QCoro::Task<std::pair<qint64, QList<Status>>> queryStatus(QString searchText, std::optional<int>, int) override
    {
        co_await script.step(QStringLiteral("queryStatus ") + searchText);
        co_return std::pair<qint64, QList<Status>>{statuses.size(), statuses};
    }
    QCoro::Task<Status> getFirstStatus() override
    {
        co_await script.step(QStringLiteral("getFirstStatus"));
        co_return pick([](const Status &a, const Status &b) { return a.statusIndex < b.statusIndex; });
    }
    QCoro::Task<Status> getLastStatus() override
    {
        co_await script.step(QStringLiteral("getLastStatus"));
        co_return pick([](const Status &a, const Status &b) { return a.statusIndex > b.statusIndex; });
    }
    QCoro::Task<Status> getKVAStauts() override
    {
        co_await script.step(QStringLiteral("getKVAStauts"));
        co_return pick([](const Status &a, const Status &b) { return a.statusIndex < b.statusIndex; },
                       StatusType::kvaAsked);
    }
    QCoro::Task<Status> createStatus(Status status) override
    {
        co_await script.step(QStringLiteral("createStatus"));
        co_return status;
    }
    QCoro::Task<Status> updateStatus(Status, Status changed) override
    {
        co_await script.step(QStringLiteral("updateStatus"));
        co_return changed;
    }
    QCoro::Task<void> deleteStatus(Status) override { co_await script.step(QStringLiteral("deleteStatus")); }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }
    TopicStream *status() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }

private:
    template <typename Before> Status pick(Before before, std::optional<StatusType> type = std::nullopt) const
    {
        std::optional<Status> best;
        for (const Status &status : statuses) {
            if (type && status.type != *type)
                continue;
            if (!best || before(status, *best))
                best = status;
        }
        if (!best)
            throw NotFoundError(QStringLiteral("No status found"));
        return *best;
    }
};

class FakeProcessRepository : public ProcessRepository {
public:
    CallScript script;
    TopicStream stream;
    std::optional<Process> mainProcess;

    TopicStream *process() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<Process>>> queryProcesses(QString search, int) override
    {
        co_await script.step(QStringLiteral("queryProcesses ") + search);
        co_return std::pair<qint64, QList<Process>>{};
    }
    QCoro::Task<Process> getMainProcess() override
    {
        co_await script.step(QStringLiteral("getMainProcess"));
        if (!mainProcess)
            throw NotFoundError(QStringLiteral("No main process found"));
        co_return *mainProcess;
    }
    QCoro::Task<Process> createProcess(Process process) override
    {
        co_await script.step(QStringLiteral("createProcess"));
        co_return process;
    }
    QCoro::Task<Process> updateProcess(Process, Process changed) override
    {
        co_await script.step(QStringLiteral("updateProcess"));
        co_return changed;
    }
    QCoro::Task<void> deleteProcess(Process) override { co_await script.step(QStringLiteral("deleteProcess")); }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }
};

// Calls are recorded as the path the REST repository would ask for, so tests read like the requests.
class FakeStoragePlaceRepository : public StoragePlaceRepository {
public:
    CallScript script;
    TopicStream stream;
    QList<StoragePlace> places; // free places of any group; a group query keeps those that allow it

    TopicStream *storagePlace() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<StoragePlace>>> queryStoragePlaces(QString search,
                                                                           StoragePlaceQuery query) override
    {
        QString path = query.showOnlyFree ? QStringLiteral("/free-storages") : QStringLiteral("/storages");
        path += QStringLiteral("?take=25&skip=%1&all=%2").arg(query.offset).arg(search);
        const bool grouped = query.specificGroup && !query.specificGroup->isEmpty();
        if (grouped)
            path += QStringLiteral("&group=") + *query.specificGroup;
        co_await script.step(QStringLiteral("queryStoragePlaces ") + path);
        QList<StoragePlace> found;
        for (const StoragePlace &place : std::as_const(places)) {
            if (!grouped || place.allowedCategories.contains(*query.specificGroup))
                found << place;
        }
        co_return std::pair<qint64, QList<StoragePlace>>{found.size(), found};
    }
    QCoro::Task<StoragePlace> createStoragePlace(StoragePlace place) override
    {
        co_await script.step(QStringLiteral("createStoragePlace"));
        co_return place;
    }
    QCoro::Task<StoragePlace> updateStoragePlace(StoragePlace, StoragePlace edited) override
    {
        co_await script.step(QStringLiteral("updateStoragePlace"));
        co_return edited;
    }
    QCoro::Task<void> deleteStoragePlace(StoragePlace) override
    {
        co_await script.step(QStringLiteral("deleteStoragePlace"));
    }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }
};

class FakeDeviceRepository : public DeviceRepository {
public:
    CallScript script;
    TopicStream stream;
    QMap<QString, Device> devices; // by id, with their error prices
    QStringList publicGroups;      // what the public catalogue calls answer
    QList<Device> publicDevices;

    TopicStream *device() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<Device>>> queryDevices(QString search, int) override
    {
        co_await script.step(QStringLiteral("queryDevices ") + search);
        co_return std::pair<qint64, QList<Device>>{devices.size(), devices.values()};
    }
    QCoro::Task<Device> getDeviceById(QString deviceId) override
    {
        co_await script.step(QStringLiteral("getDeviceById ") + deviceId);
        if (!devices.contains(deviceId))
            throw NotFoundError(QStringLiteral("Device not found"));
        co_return devices.value(deviceId);
    }
    QCoro::Task<Device> createDevice(Device device) override
    {
        co_await script.step(QStringLiteral("createDevice"));
        co_return device;
    }
    QCoro::Task<Device> updateDevice(Device edited, Device) override
    {
        co_await script.step(QStringLiteral("updateDevice"));
        co_return edited;
    }
    QCoro::Task<void> deleteDevice(Device) override { co_await script.step(QStringLiteral("deleteDevice")); }
    QCoro::Task<QStringList> listDeviceGroups(std::optional<QString>) override
    {
        co_await script.step(QStringLiteral("listDeviceGroups"));
        co_return QStringList();
    }
    QCoro::Task<std::pair<qint64, QList<Manufacturer>>> queryManufacturers(QString, std::optional<int>) override
    {
        co_await script.step(QStringLiteral("queryManufacturers"));
        co_return std::pair<qint64, QList<Manufacturer>>{};
    }
    QCoro::Task<Manufacturer> updateManufacturer(Manufacturer, Manufacturer edited) override
    {
        co_await script.step(QStringLiteral("updateManufacturer"));
        co_return edited;
    }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }
    QCoro::Task<QStringList> listPublicDeviceGroups(int) override
    {
        co_await script.step(QStringLiteral("listPublicDeviceGroups"));
        co_return QStringList(publicGroups); // a copy: the list stays for later calls
    }
    QCoro::Task<QList<Device>> listPublicDevicesByGroup(int, QString group) override
    {
        co_await script.step(QStringLiteral("listPublicDevicesByGroup ") + group);
        QList<Device> inGroup;
        for (const Device &device : publicDevices) {
            if (device.group == group)
                inGroup << device;
        }
        co_return inGroup;
    }
};

class FakeKvaRepository : public KvaRepository {
public:
    CallScript script;
    QList<Kva> kvas;
    QString documentPath;

    QCoro::Task<std::pair<qint64, QList<Kva>>> queryKvas(QString jobNumber) override
    {
        co_await script.step(QStringLiteral("queryKvas /kvas?take=25&skip=0&all=&job_number=") + jobNumber);
        co_return std::pair<qint64, QList<Kva>>{kvas.size(), kvas};
    }
    QCoro::Task<QString> getKvaPdf(QString kvaId, bool letterhead) override
    {
        co_await script.step(QStringLiteral("getKvaPdf %1 %2").arg(kvaId).arg(letterhead));
        co_return documentPath;
    }
};
