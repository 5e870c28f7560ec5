#pragma once

// An in-memory job repository: records every call, can fail or stall any of them (see CallScript),
// and publishes topic messages when a test tells it to.

#include <QMap>

#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "job_repository/job_repository.h"
#include "support/call_script.h"

class FakeJobRepository : public JobRepository {
public:
    CallScript script;
    TopicStream stream;
    QMap<QString, Job> jobs; // by number; what getJobByNumber finds
    QString nextJobNumber = QStringLiteral("1001");
    QList<Job> publicJobs; // sent by createPublicJob
    QString documentPath;  // returned by every document download
    struct Update {
        Job loaded;
        Job edited;
        bool includeBillingStatus = false;
    };
    QList<Update> updates;
    QList<Job> created;
    QList<DeliveryTarget> deliveryTargets; // what the search for workshops answers

    // Sends a topic message as the backend would after a change of `job`.
    void publish(const Job &job, const QString &event = QStringLiteral("update"))
    {
        stream.publish(TopicMessage{event, QVariant::fromValue(job)});
    }

    TopicStream *job() override
    {
        script.calls << QStringLiteral("job");
        return &stream;
    }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<Job>>> queryJobs(QString searchText, QueryOptions) override
    {
        co_await script.step(QStringLiteral("queryJobs ") + searchText);
        co_return std::pair<qint64, QList<Job>>{jobs.size(), jobs.values()};
    }
    QCoro::Task<Job> getJobByNumber(QString jobNumber) override
    {
        co_await script.step(QStringLiteral("getJobByNumber ") + jobNumber);
        if (!jobs.contains(jobNumber))
            throw NotFoundError(QStringLiteral("Job not found"));
        co_return jobs.value(jobNumber);
    }
    QCoro::Task<std::optional<Job>> getJobByReturnCard(QString returnCard) override
    {
        co_await script.step(QStringLiteral("getJobByReturnCard ") + returnCard);
        co_return std::nullopt;
    }
    QCoro::Task<Job> createJob(Job job) override
    {
        co_await script.step(QStringLiteral("createJob"));
        job.jobNumber = nextJobNumber;
        created << job;
        jobs.insert(job.jobNumber, job);
        co_return job;
    }
    QCoro::Task<QString> createPublicJob(int shopNumber, Job job) override
    {
        co_await script.step(QStringLiteral("createPublicJob ") + QString::number(shopNumber));
        publicJobs << job;
        co_return nextJobNumber;
    }
    QCoro::Task<Job> updateJob(Job loaded, Job edited, bool includeBillingStatus) override
    {
        co_await script.step(QStringLiteral("updateJob ") + loaded.jobNumber);
        updates << Update{loaded, edited, includeBillingStatus};
        jobs.insert(loaded.jobNumber, edited);
        co_return edited;
    }
    QCoro::Task<void> deleteJob(Job job) override
    {
        co_await script.step(QStringLiteral("deleteJob ") + job.jobNumber);
    }
    QCoro::Task<QString> getJobPdf(QString jobNumber, bool letterhead) override
    {
        co_await script.step(QStringLiteral("getJobPdf %1 %2").arg(jobNumber).arg(letterhead));
        co_return documentPath;
    }
    QCoro::Task<QString> getJobHistoryPdf(QString jobNumber, bool letterhead) override
    {
        co_await script.step(QStringLiteral("getJobHistoryPdf %1 %2").arg(jobNumber).arg(letterhead));
        co_return documentPath;
    }
    QCoro::Task<QString> getJobLabelPdf(QString jobNumber) override
    {
        co_await script.step(QStringLiteral("getJobLabelPdf ") + jobNumber);
        co_return documentPath;
    }
    QCoro::Task<QString> getCombinedLabelPdf(QString jobNumber) override
    {
        co_await script.step(QStringLiteral("getCombinedLabelPdf ") + jobNumber);
        co_return documentPath;
    }
    QCoro::Task<QString> getDeliveryNotePdf(QString deliveryNoteId) override
    {
        co_await script.step(QStringLiteral("getDeliveryNotePdf ") + deliveryNoteId);
        co_return documentPath;
    }
    QCoro::Task<void> sendNotification(Job job, QString type) override
    {
        co_await script.step(QStringLiteral("sendNotification %1 %2").arg(job.jobNumber, type));
    }
    QCoro::Task<void> sendJobHistoryNotification(Job job, JobHistory history) override
    {
        co_await script.step(QStringLiteral("sendJobHistoryNotification %1 %2").arg(job.jobNumber, history.message));
    }
    QCoro::Task<void> sendCodeRequestNotification(Job job) override
    {
        co_await script.step(QStringLiteral("sendCodeRequestNotification ") + job.jobNumber);
    }
    QCoro::Task<std::pair<qint64, QList<OrderItem>>> queryOrderItems() override
    {
        co_await script.step(QStringLiteral("queryOrderItems"));
        co_return std::pair<qint64, QList<OrderItem>>{};
    }
    QCoro::Task<OrderItem> editOrderItem(OrderItem item) override
    {
        co_await script.step(QStringLiteral("editOrderItem"));
        co_return item;
    }
    QCoro::Task<void> deleteOrderItem(OrderItem) override { co_await script.step(QStringLiteral("deleteOrderItem")); }
    QCoro::Task<std::pair<qint64, QList<DeliveryTarget>>> queryDeliveryTargets(QString) override
    {
        co_await script.step(QStringLiteral("queryDeliveryTargets"));
        co_return std::pair<qint64, QList<DeliveryTarget>>{deliveryTargets.size(), deliveryTargets};
    }
    QCoro::Task<void> deleteDeliveryTarget(QString) override
    {
        co_await script.step(QStringLiteral("deleteDeliveryTarget"));
    }
};
