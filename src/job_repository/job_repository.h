#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "invoice_repository/models/invoice_position.h"
#include "job_repository/models/delivery_target.h"
#include "job_repository/models/job.h"
#include "job_repository/models/order_item.h"
#include "kva_repository/models/kva.h"
#include "shop_repository/models/tax.h"

class TopicStream;

// The filters of a job list query, with their defaults.
struct JobQueryOptions {
    int count = 25;
    int offset = 0;
    // true: only closed jobs; false: only open ones; none: all.
    std::optional<bool> showArchived = false;
    std::optional<QStringList> customerNumbers = std::nullopt;
    std::optional<QList<int>> statusWhitelist = std::nullopt;
    std::optional<QStringList> deviceGroups = std::nullopt;
    bool showAllBranches = true;
    std::optional<int> branchNumber = std::nullopt;
    bool showOnlyMyJobs = false;
    std::optional<QString> userEmail = std::nullopt;
    std::optional<QString> maintenanceId = std::nullopt;
    std::optional<QString> parentCustomerNumber = std::nullopt;
    // 1: newest change first; 2: oldest change first; anything else: the backend's order.
    int sortDateMode = 0;
};

// Repair jobs with their documents, notifications, order items and delivery targets. Failures are
// thrown: the client's ApiError classes pass unchanged; answers that cannot be read raise
// RecordParseError ("Failed to parse job data: ...", "Failed to parse order item data: ...",
// "Failed to parse deliveryTarget data: ...").
class JobRepository {
public:
    virtual ~JobRepository() = default;

    using QueryOptions = JobQueryOptions;

    // Messages of the topic "jobs"; `data` holds a Job. Connects on first call.
    virtual TopicStream *job() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Job>>> queryJobs(QString searchText, QueryOptions options = {}) = 0;
    virtual QCoro::Task<Job> getJobByNumber(QString jobNumber) = 0;
    // The open job of a scanned pick-up card, the one changed last; none when no open job has it.
    virtual QCoro::Task<std::optional<Job>> getJobByReturnCard(QString returnCard) = 0;
    // Fails before any request when the job has no customer. A customer without a number is created
    // first; the history pictures that carry bytes are uploaded before the job is sent, and the first
    // failed upload stops the save.
    virtual QCoro::Task<Job> createJob(Job job) = 0;
    // The self check-in's job; returns the new job's number.
    virtual QCoro::Task<QString> createPublicJob(int shopNumber, Job job) = 0;
    // Sent to the loaded job's number; the body is the edited job, with the billing status only when
    // asked for.
    virtual QCoro::Task<Job> updateJob(Job loaded, Job edited, bool includeBillingStatus) = 0;
    virtual QCoro::Task<void> deleteJob(Job job) = 0;

    // Documents, each returning the saved file. `letterhead` prints the shop's letterhead behind it.
    virtual QCoro::Task<QString> getJobPdf(QString jobNumber, bool letterhead) = 0;
    virtual QCoro::Task<QString> getJobHistoryPdf(QString jobNumber, bool letterhead) = 0;
    virtual QCoro::Task<QString> getJobLabelPdf(QString jobNumber) = 0;
    virtual QCoro::Task<QString> getCombinedLabelPdf(QString jobNumber) = 0;
    virtual QCoro::Task<QString> getDeliveryNotePdf(QString deliveryNoteId) = 0;

    // The backend decides what it sends for "job_created", "status_changed" ...
    virtual QCoro::Task<void> sendNotification(Job job, QString type) = 0;
    virtual QCoro::Task<void> sendJobHistoryNotification(Job job, JobHistory history) = 0;
    virtual QCoro::Task<void> sendCodeRequestNotification(Job job) = 0;

    // The items still to be ordered, each with its job.
    virtual QCoro::Task<std::pair<qint64, QList<OrderItem>>> queryOrderItems() = 0;
    virtual QCoro::Task<OrderItem> editOrderItem(OrderItem item) = 0;
    virtual QCoro::Task<void> deleteOrderItem(OrderItem item) = 0;
    virtual QCoro::Task<std::pair<qint64, QList<DeliveryTarget>>> queryDeliveryTargets(QString searchText) = 0;
    virtual QCoro::Task<void> deleteDeliveryTarget(QString deliveryTargetId) = 0;

    // Invoice lines proposed for billing, built locally. Lines are numbered 10, 20, 30 ... across the
    // whole result; each has the count 1 and the given tax. `imeiLabel` names the serial number
    // "IMEI / Seriennummer" instead of "Seriennummer".
    //
    // One line per error of each job, priced from the device's price for that error (0 without one);
    // a job without a device gives no lines. `showCustomerName` adds whose device it was.
    static QList<InvoicePosition> generateInvoicePositionsJob(const QList<Job> &jobs, bool imeiLabel, const Tax &tax,
                                                              bool showCustomerName = false);
    // The lines of each job's accepted estimate: one line for a flat price, then one per required and
    // optional group from its first selected option.
    static QList<InvoicePosition> generateInvoicePositionsKvas(const QList<std::pair<Job, Kva>> &estimates,
                                                               bool imeiLabel, const Tax &tax);
};
