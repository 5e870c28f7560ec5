/*
 * Declares the job repository that talks to the backend over the API client. Generic record
 * handling comes from ApiRecordRepository, while uploads, PDFs, notifications, order items and
 * delivery targets are added here. The coroutine methods take their arguments by value, since a
 * reference could dangle once the caller has gone on while a request is pending.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "job_repository/job_repository.h"

// A forward declaration is enough because the class is held by shared_ptr here.
class CustomerRepository;

class ApiJobRepository : public ApiRecordRepository<JobRepository, Job> {
public:
    // `customers` creates the customer a new job brings along; without one the repository builds
    // its own on the same client.
    explicit ApiJobRepository(std::shared_ptr<ExpressApiRepository> api,
                              std::shared_ptr<CustomerRepository> customers = nullptr);

    // These prefixes go to the parse helpers, so that a failure tells which kind of record could
    // not be read.
    static inline const QString dataText = QStringLiteral("Failed to parse job data: ");
    static inline const QString orderItemDataText = QStringLiteral("Failed to parse order item data: ");
    static inline const QString deliveryTargetDataText = QStringLiteral("Failed to parse deliveryTarget data: ");
    // Thrown by createJob as the text of a std::invalid_argument.
    static inline const QString noCustomerText =
        QStringLiteral("Der Auftrag hat keinen Kunden und kann nicht angelegt werden.");

    // The exact path of a list query: the filters in a fixed order.
    static QString queryPath(const QString &searchText, const QueryOptions &options);
    // A PDF needs at least its four signature bytes.
    static bool isPdf(const QByteArray &bytes);

    TopicStream *job() override;

    QCoro::Task<std::pair<qint64, QList<Job>>> queryJobs(QString searchText, QueryOptions options = {}) override;
    QCoro::Task<Job> getJobByNumber(QString jobNumber) override;
    QCoro::Task<std::optional<Job>> getJobByReturnCard(QString returnCard) override;
    // Throws std::invalid_argument when the job has no customer.
    QCoro::Task<Job> createJob(Job job) override;
    // Yields the number of the new job, not the job itself.
    QCoro::Task<QString> createPublicJob(int shopNumber, Job job) override;
    // `loaded` names the job to change, `edited` holds the new content.
    QCoro::Task<Job> updateJob(Job loaded, Job edited, bool includeBillingStatus) override;
    QCoro::Task<void> deleteJob(Job job) override;

    QCoro::Task<QString> getJobPdf(QString jobNumber, bool letterhead) override;
    QCoro::Task<QString> getJobHistoryPdf(QString jobNumber, bool letterhead) override;
    QCoro::Task<QString> getJobLabelPdf(QString jobNumber) override;
    QCoro::Task<QString> getCombinedLabelPdf(QString jobNumber) override;
    QCoro::Task<QString> getDeliveryNotePdf(QString deliveryNoteId) override;

    QCoro::Task<void> sendNotification(Job job, QString type) override;
    QCoro::Task<void> sendJobHistoryNotification(Job job, JobHistory history) override;
    QCoro::Task<void> sendCodeRequestNotification(Job job) override;

    QCoro::Task<std::pair<qint64, QList<OrderItem>>> queryOrderItems() override;
    QCoro::Task<OrderItem> editOrderItem(OrderItem item) override;
    QCoro::Task<void> deleteOrderItem(OrderItem item) override;
    QCoro::Task<std::pair<qint64, QList<DeliveryTarget>>> queryDeliveryTargets(QString searchText) override;
    QCoro::Task<void> deleteDeliveryTarget(QString deliveryTargetId) override;

private:
    // Has to run before the job body is built, which needs the references instead of raw bytes.
    QCoro::Task<QList<JobHistory>> uploadHistoryImages(QList<JobHistory> history);
    QCoro::Task<QString> uploadImage(QByteArray bytes);
    QCoro::Task<QString> pdf(QString path);

    // Set in either case: the constructor builds a repository when none is passed.
    std::shared_ptr<CustomerRepository> m_customers;
};
