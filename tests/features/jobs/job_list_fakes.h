#pragma once

#include <deque>

#include "branch_repository/branch_repository.h"
#include "core/topics/topic_stream.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"
#include "job_repository/job_repository.h"
#include "status_repository/status_repository.h"
#include "support/call_script.h"

// In-memory repositories of the job list: they record what they are asked, answer with what a test
// set up, and fail or stall on request (through `script`). Methods the job list never calls throw.

[[noreturn]] inline void jobListFakeUnused()
{
    throw std::logic_error("not used by the job list");
}

class JobListFakeJobRepository : public JobRepository {
public:
    CallScript script;
    TopicStream topic;
    QList<JobQueryOptions> queries;
    QStringList searches;
    qint64 count = 0;
    QList<Job> page;
    // Answers handed out in call order before `count` and `page` (for overlapping loads).
    std::deque<std::pair<qint64, QList<Job>>> answers;
    int cancelled = 0;
    QList<OrderItem> orderItems;
    QList<OrderItem> edited;
    QList<OrderItem> deleted;

    TopicStream *job() override { return &topic; }
    QCoro::Task<void> cancelSubscription() override
    {
        ++cancelled;
        co_return;
    }
    QCoro::Task<std::pair<qint64, QList<Job>>> queryJobs(QString searchText, QueryOptions options = {}) override
    {
        queries << options;
        searches << searchText;
        std::pair<qint64, QList<Job>> answer{count, page};
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_await script.step(QStringLiteral("queryJobs ") + QString::number(options.offset));
        co_return answer;
    }
    QCoro::Task<Job> getJobByNumber(QString) override { jobListFakeUnused(); }
    QCoro::Task<std::optional<Job>> getJobByReturnCard(QString) override { jobListFakeUnused(); }
    QCoro::Task<Job> createJob(Job) override { jobListFakeUnused(); }
    QCoro::Task<QString> createPublicJob(int, Job) override { jobListFakeUnused(); }
    QCoro::Task<Job> updateJob(Job, Job, bool) override { jobListFakeUnused(); }
    QCoro::Task<void> deleteJob(Job) override { jobListFakeUnused(); }
    QCoro::Task<QString> getJobPdf(QString, bool) override { jobListFakeUnused(); }
    QCoro::Task<QString> getJobHistoryPdf(QString, bool) override { jobListFakeUnused(); }
    QCoro::Task<QString> getJobLabelPdf(QString) override { jobListFakeUnused(); }
    QCoro::Task<QString> getCombinedLabelPdf(QString) override { jobListFakeUnused(); }
    QCoro::Task<QString> getDeliveryNotePdf(QString) override { jobListFakeUnused(); }
    QCoro::Task<void> sendNotification(Job, QString) override { jobListFakeUnused(); }
    QCoro::Task<void> sendJobHistoryNotification(Job, JobHistory) override { jobListFakeUnused(); }
    QCoro::Task<void> sendCodeRequestNotification(Job) override { jobListFakeUnused(); }
    QCoro::Task<std::pair<qint64, QList<OrderItem>>> queryOrderItems() override
    {
        co_await script.step(QStringLiteral("queryOrderItems"));
        co_return std::pair<qint64, QList<OrderItem>>{orderItems.size(), orderItems};
    }
    QCoro::Task<OrderItem> editOrderItem(OrderItem item) override
    {
        edited << item;
        co_await script.step(QStringLiteral("editOrderItem ") + item.orderItemId);
        co_return item;
    }
    QCoro::Task<void> deleteOrderItem(OrderItem item) override
    {
        co_await script.step(QStringLiteral("deleteOrderItem ") + item.orderItemId);
        deleted << item;
    }
    QCoro::Task<std::pair<qint64, QList<DeliveryTarget>>> queryDeliveryTargets(QString) override
    {
        jobListFakeUnused();
    }
    QCoro::Task<void> deleteDeliveryTarget(QString) override { jobListFakeUnused(); }
};

class JobListFakeBranchRepository : public BranchRepository {
public:
    CallScript script;
    QList<Branch> branches;

    QCoro::Task<std::pair<qint64, QList<Branch>>> queryBranchs(QString, std::optional<int> count = 25, int = 0) override
    {
        co_await script.step(QStringLiteral("queryBranchs ") +
                             (count ? QString::number(*count) : QStringLiteral("all")));
        co_return std::pair<qint64, QList<Branch>>{branches.size(), branches};
    }
    QCoro::Task<Branch> createBranch(Branch) override { jobListFakeUnused(); }
    QCoro::Task<Branch> updateBranch(Branch, Branch) override { jobListFakeUnused(); }
    QCoro::Task<void> deleteBranch(Branch) override { jobListFakeUnused(); }
    QCoro::Task<GeocodeResult> geocodeAddress(QString, QString, QString) override { jobListFakeUnused(); }
    QCoro::Task<QString> uploadBranchPdf(QByteArray) override { jobListFakeUnused(); }
    TopicStream *branch() override { jobListFakeUnused(); }
    QCoro::Task<void> cancelSubscription() override { co_return; }
};

class JobListFakeStatusRepository : public StatusRepository {
public:
    CallScript script;
    QList<Status> statuses;

    QCoro::Task<std::pair<qint64, QList<Status>>> queryStatus(QString, std::optional<int> count = 25, int = 0) override
    {
        co_await script.step(QStringLiteral("queryStatus ") +
                             (count ? QString::number(*count) : QStringLiteral("all")));
        co_return std::pair<qint64, QList<Status>>{statuses.size(), statuses};
    }
    QCoro::Task<Status> getFirstStatus() override { jobListFakeUnused(); }
    QCoro::Task<Status> getLastStatus() override { jobListFakeUnused(); }
    QCoro::Task<Status> getKVAStauts() override { jobListFakeUnused(); }
    QCoro::Task<Status> createStatus(Status) override { jobListFakeUnused(); }
    QCoro::Task<Status> updateStatus(Status, Status) override { jobListFakeUnused(); }
    QCoro::Task<void> deleteStatus(Status) override { jobListFakeUnused(); }
    QCoro::Task<void> downloadCsv() override { jobListFakeUnused(); }
    TopicStream *status() override { jobListFakeUnused(); }
    QCoro::Task<void> cancelSubscription() override { co_return; }
};

class JobListFakeDeviceRepository : public DeviceRepository {
public:
    CallScript script;
    QStringList groups;
    QList<Device> devices;

    TopicStream *device() override { jobListFakeUnused(); }
    QCoro::Task<void> cancelSubscription() override { co_return; }
    QCoro::Task<std::pair<qint64, QList<Device>>> queryDevices(QString search, int = 0) override
    {
        co_await script.step(QStringLiteral("queryDevices ") + search);
        co_return std::pair<qint64, QList<Device>>{devices.size(), devices};
    }
    QCoro::Task<Device> getDeviceById(QString deviceId) override
    {
        co_await script.step(QStringLiteral("getDeviceById ") + deviceId);
        for (const Device &device : std::as_const(devices)) {
            if (device.deviceId == deviceId)
                co_return device;
        }
        throw std::runtime_error("unknown device");
    }
    QCoro::Task<Device> createDevice(Device) override { jobListFakeUnused(); }
    QCoro::Task<Device> updateDevice(Device, Device) override { jobListFakeUnused(); }
    QCoro::Task<void> deleteDevice(Device) override { jobListFakeUnused(); }
    QCoro::Task<QStringList> listDeviceGroups(std::optional<QString> = {}) override
    {
        co_await script.step(QStringLiteral("listDeviceGroups"));
        co_return groups;
    }
    QCoro::Task<std::pair<qint64, QList<Manufacturer>>> queryManufacturers(QString, std::optional<int> = 25) override
    {
        jobListFakeUnused();
    }
    QCoro::Task<Manufacturer> updateManufacturer(Manufacturer, Manufacturer) override { jobListFakeUnused(); }
    QCoro::Task<void> downloadCsv() override { jobListFakeUnused(); }
    QCoro::Task<QStringList> listPublicDeviceGroups(int) override { jobListFakeUnused(); }
    QCoro::Task<QList<Device>> listPublicDevicesByGroup(int, QString) override { jobListFakeUnused(); }
};

class JobListFakeErrorRepository : public ErrorRepository {
public:
    CallScript script;
    QList<Error> errors;
    QList<ErrorQuery> queries;

    TopicStream *error() override { jobListFakeUnused(); }
    QCoro::Task<void> cancelSubscription() override { co_return; }
    QCoro::Task<std::pair<qint64, QList<Error>>> queryErrors(QString search, ErrorQuery query = {}) override
    {
        queries << query;
        co_await script.step(QStringLiteral("queryErrors ") + search);
        co_return std::pair<qint64, QList<Error>>{errors.size(), errors};
    }
    QCoro::Task<Error> getErrorById(QString) override { jobListFakeUnused(); }
    QCoro::Task<Error> createError(Error) override { jobListFakeUnused(); }
    QCoro::Task<Error> updateError(Error, Error) override { jobListFakeUnused(); }
    QCoro::Task<void> deleteError(Error) override { jobListFakeUnused(); }
    QCoro::Task<void> downloadCsv() override { jobListFakeUnused(); }
    QCoro::Task<QList<Error>> getPublicErrors(int) override { jobListFakeUnused(); }
};
