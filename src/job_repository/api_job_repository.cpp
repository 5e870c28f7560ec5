/*
 * Turns operations on jobs, order items and delivery targets into backend requests and reads the
 * answers back into models. Plain job reads and the delete go through the record helpers of the
 * base class; the PDF getters share one download step. Creating, publicly creating and updating a
 * job follow one order: new history pictures are uploaded first, their references are put into a
 * copy of the job, and the job body is sent last. Creating a job also stores a customer without a
 * number before that, so the body can name the stored customer.
 */
#include "job_repository/api_job_repository.h"

#include <stdexcept>

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/presigned_upload.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "api_repository/whole_save.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "customer_repository/api_customer_repository.h"
#include "job_repository/entities/job_entity.h"
#include "job_repository/entities/order_item_entity.h"

namespace {

// Reads a JSON record as JobEntity and turns it into a Job. The base class gets it for its own
// requests, and updateJob calls it on the answer.
constexpr auto readJob = &readThroughEntity<Job, JobEntity>;

constexpr auto readOrderItem = &readThroughEntity<OrderItem, OrderItemEntity>;

// The text that all three job saves hand to savedAsOne.
const QString jobSaved = QStringLiteral("Auftrag wird gespeichert");

// A query component as an HTML form encodes it: a blank becomes "+", a "+" itself "%2B".
QString encodeFormValue(const QString &text)
{
    // The replacement has to come after the encoding: by then a "+" in the text is already "%2B",
    // so the two stay distinct. "A+ B" becomes "A%2B+B".
    return encodeQueryValue(text).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The base class is built first and takes `api` by move, so the fallback customer repository must
// use the inherited m_api and not the parameter.
ApiJobRepository::ApiJobRepository(std::shared_ptr<ExpressApiRepository> api,
                                   std::shared_ptr<CustomerRepository> customers)
    : ApiRecordRepository(std::move(api),
                          {QStringLiteral("/jobs"), QStringLiteral("jobs"), QStringLiteral("job"), dataText, readJob})
    , m_customers(customers ? std::move(customers) : std::make_shared<ApiCustomerRepository>(m_api))
{
}

TopicStream *ApiJobRepository::job()
{
    return recordStream();
}

QString ApiJobRepository::queryPath(const QString &searchText, const QueryOptions &options)
{
    // This path has to bring its own "?" part, because the filters below are all appended with a
    // leading "&".
    QString path = recordSearchPath(QStringLiteral("/jobs"), options.offset, searchText, options.count);
    // Three states: unset adds no filter and lists open and closed jobs alike, true asks for
    // closed jobs, false for open ones.
    if (options.showArchived)
        path += *options.showArchived ? QStringLiteral("&closed_at=notnull") : QStringLiteral("&closed_at=null");
    // An unset list and an empty one both add nothing. Several values repeat the key: 7 and 9 give
    // "&customer_number=7&customer_number=9".
    for (const QString &number : options.customerNumbers.value_or(QStringList()))
        path += QStringLiteral("&customer_number=") + encodeQueryValue(number);
    for (const int index : options.statusWhitelist.value_or(QList<int>()))
        path += QStringLiteral("&status_index=") + QString::number(index);
    // Device groups and the e-mail address below use the form encoding, so "Smart Phone" is sent
    // as "Smart+Phone"; the number and id filters keep the percent form.
    for (const QString &group : options.deviceGroups.value_or(QStringList()))
        path += QStringLiteral("&device_group=") + encodeFormValue(group);
    // Without a branch there is nothing to narrow the list to.
    if (!options.showAllBranches && options.branchNumber)
        path += QStringLiteral("&branch_number=") + QString::number(*options.branchNumber);
    // Needs the address as well as the flag; without an address the list is not narrowed.
    if (options.showOnlyMyJobs && options.userEmail)
        path += QStringLiteral("&user_email=") + encodeFormValue(*options.userEmail);
    if (options.maintenanceId)
        path += QStringLiteral("&maintenance_id=") + encodeQueryValue(*options.maintenanceId);
    if (options.parentCustomerNumber)
        path += QStringLiteral("&parent_customer_number=") + encodeQueryValue(*options.parentCustomerNumber);
    // 1 puts the latest change first, 2 the oldest. With another value no sort key is sent and the
    // order is left to the backend.
    if (options.sortDateMode == 1)
        path += QStringLiteral("&sort=-updated_at");
    else if (options.sortDateMode == 2)
        path += QStringLiteral("&sort=updated_at");
    return path;
}

bool ApiJobRepository::isPdf(const QByteArray &bytes)
{
    // Judges by content, not by a file name. Empty input and input shorter than four bytes is no
    // PDF and is then handled as a picture by uploadImage.
    return bytes.size() >= 4 && bytes.startsWith("%PDF");
}

QCoro::Task<std::pair<qint64, QList<Job>>> ApiJobRepository::queryJobs(QString searchText, QueryOptions options)
{
    // Not a coroutine itself: the path is built at the moment of the call, and the task of the
    // base class is passed on.
    return queryRecords(queryPath(searchText, options));
}

QCoro::Task<Job> ApiJobRepository::getJobByNumber(QString jobNumber)
{
    return fetchRecord(recordPath(jobNumber));
}

QCoro::Task<std::optional<Job>> ApiJobRepository::getJobByReturnCard(QString returnCard)
{
    // Asks for open jobs only, latest change first. If several open jobs share a return card, the
    // one changed last is therefore the one returned below.
    const std::pair<qint64, QList<Job>> page =
        co_await queryRecords(QStringLiteral("/jobs?return_card=") + encodeQueryValue(returnCard) +
                              QStringLiteral("&closed_at=null&sort=-updated_at"));
    const QList<Job> &jobs = page.second;
    // No open job with this card is a normal result and not an error, unlike a failed request,
    // which surfaces as an exception.
    if (jobs.isEmpty())
        co_return std::nullopt;
    co_return jobs.first();
}

QCoro::Task<QString> ApiJobRepository::uploadImage(QByteArray bytes)
{
    const bool pdf = isPdf(bytes);
    // Only a PDF names its type when asking for the upload address; for a picture the path goes
    // out without a query.
    const QString uploadUrlPath =
        QStringLiteral("/jobs/file-upload-url") + (pdf ? QStringLiteral("?file_type=pdf") : QString());
    // Both uses of the content, the PDF check and this type lookup, must come before the next
    // statement, which moves the bytes away.
    const QString contentType = pdf ? QStringLiteral("application/pdf") : ExpressApiRepository::imageMimeType(bytes);
    co_return co_await uploadThroughPresignedUrl(m_api, uploadUrlPath, std::move(bytes), contentType);
}

// Stored pictures keep their place at the front; new ones follow in their order once uploaded. The
// uploads run one after another, and the first failure ends the save before the job is sent.
QCoro::Task<QList<JobHistory>> ApiJobRepository::uploadHistoryImages(QList<JobHistory> history)
{
    QList<JobHistory> result;
    result.reserve(history.size());
    // The loop holds references into `history` across the uploads. They stay valid because the
    // list was taken by value and lives in the coroutine itself.
    for (const JobHistory &entry : history) {
        const bool hasNew = std::any_of(entry.images.cbegin(), entry.images.cend(),
                                        [](const JobHistoryImage &image) { return image.imageBytes.has_value(); });
        // An entry without new pictures goes into the result as it is, so its place in the history
        // is kept and no request is made.
        if (!hasNew) {
            result.append(entry);
            continue;
        }
        QList<JobHistoryImage> images;
        // First pass: pictures without bytes are already stored. With a list of new A, stored 1,
        // new B, this pass yields 1, and the second one appends A and B.
        for (const JobHistoryImage &image : entry.images) {
            if (!image.imageBytes)
                images.append(image);
        }
        for (const JobHistoryImage &image : entry.images) {
            if (!image.imageBytes)
                continue;
            // A fresh picture object gets just the reference that the upload returned. The raw
            // bytes are left behind, so a later save does not see the picture as new again.
            JobHistoryImage uploaded;
            uploaded.image = co_await uploadImage(*image.imageBytes);
            images.append(std::move(uploaded));
        }
        JobHistory::Changes changes;
        changes.images = std::move(images);
        result.append(entry.copyWith(changes));
    }
    co_return result;
}

QCoro::Task<Job> ApiJobRepository::createJob(Job job)
{
    // A new customer, the pictures and the job: one save for the worker.
    return savedAsOne<Job>(jobSaved, [this, job = std::move(job)]() mutable -> QCoro::Task<Job> {
        // Checked before the first request, so a job without a customer leaves nothing behind on
        // the backend. The exception reaches the caller through the awaited task.
        if (!job.customer)
            throw std::invalid_argument(noCustomerText.toStdString());
        // A missing number and an empty one both mean that the customer is not stored yet. A
        // customer with a number is used as it is and not created again.
        if (job.customer->customerNumber.value_or(QString()).isEmpty()) {
            Job::Changes withCustomer;
            // The stored customer replaces the local one, because the job body sends the
            // customer's number beside the customer.
            withCustomer.customer = co_await m_customers->createCustomer(*job.customer);
            job = job.copyWith(withCustomer);
        }
        Job::Changes withHistory;
        withHistory.history = co_await uploadHistoryImages(job.history);
        // copyWith also clears the four backend timestamps. That loses nothing here, since toJson
        // does not write them.
        job = job.copyWith(withHistory);
        logger().info(QStringLiteral("creating job with return card: ") + job.returnCard.value_or(QString()));
        // `false` keeps the billing status out of the body of a new job.
        co_return co_await sendRecordBody(RequestType::post, QStringLiteral("/jobs"), job.toEntity().toJson(false));
    });
}

QCoro::Task<QString> ApiJobRepository::createPublicJob(int shopNumber, Job job)
{
    // The captures belong to the lambda object and not to the coroutine's frame, so savedAsOne has
    // to keep the lambda until the task has ended. `mutable` is needed because the captured job is
    // replaced after the uploads. Unlike createJob, this path neither demands a customer nor
    // creates one.
    return savedAsOne<QString>(jobSaved, [this, shopNumber, job = std::move(job)]() mutable -> QCoro::Task<QString> {
        Job::Changes withHistory;
        withHistory.history = co_await uploadHistoryImages(job.history);
        job = job.copyWith(withHistory);
        // The login is optional for this request, and the shop is named in the path.
        const auto json = co_await m_api->optionallyAuthenticatedApiRequestSingle(
            RequestType::post, QStringLiteral("/jobs/public/kiosk/") + QString::number(shopNumber),
            withBody(job.toEntity().toJson(false)));
        // The answer is read for the job number alone; if that is missing or no string, reading
        // fails with the job data text in front.
        co_return parseRecord(dataText, [&] { return wire::requireString(json, "job_number"); });
    });
}

QCoro::Task<Job> ApiJobRepository::updateJob(Job loaded, Job edited, bool includeBillingStatus)
{
    // `loaded` supplies nothing but the job number for the path, while the whole body comes from
    // `edited`. A number altered during editing therefore does not redirect the save to another
    // job.
    return savedAsOne<Job>(
        jobSaved,
        [this, loaded = std::move(loaded), edited = std::move(edited),
         includeBillingStatus]() mutable -> QCoro::Task<Job> {
            Job::Changes withHistory;
            withHistory.history = co_await uploadHistoryImages(edited.history);
            edited = edited.copyWith(withHistory);
            const auto json =
                co_await m_api->authenticatedApiRequestSingle(RequestType::put, recordPath(loaded.jobNumber),
                                                              withBody(edited.toEntity().toJson(includeBillingStatus)));
            logger().info(QStringLiteral("update job with return card: ") + edited.returnCard.value_or(QString()));
            // The caller gets the job as the backend answered it, not `edited`, whose timestamps
            // copyWith has cleared.
            const Job updated = parseRecord(dataText, [&] { return readJob(json); });
            logger().info(QStringLiteral("updated job with return card: ") + updated.returnCard.value_or(QString()));
            co_return updated;
        });
}

QCoro::Task<void> ApiJobRepository::deleteJob(Job job)
{
    return deleteRecord(recordPath(job.jobNumber));
}

// The common step of the five PDF getters. The path is taken by value because the getters pass a
// temporary, which is gone once they have returned the task.
QCoro::Task<QString> ApiJobRepository::pdf(QString path)
{
    const QString file = co_await m_api->getPdf(path);
    co_return file;
}

QCoro::Task<QString> ApiJobRepository::getJobPdf(QString jobNumber, bool letterhead)
{
    // The letterhead choice travels as "bg", for example "?bg=true" with letterhead.
    return pdf(QStringLiteral("/jobs/job-pdf/") + encodeQueryValue(jobNumber) + QStringLiteral("?bg=") +
               flag(letterhead));
}

QCoro::Task<QString> ApiJobRepository::getJobHistoryPdf(QString jobNumber, bool letterhead)
{
    return pdf(QStringLiteral("/jobs/job-history-pdf/") + encodeQueryValue(jobNumber) + QStringLiteral("?bg=") +
               flag(letterhead));
}

QCoro::Task<QString> ApiJobRepository::getJobLabelPdf(QString jobNumber)
{
    return pdf(QStringLiteral("/jobs/job-label-pdf/") + encodeQueryValue(jobNumber));
}

QCoro::Task<QString> ApiJobRepository::getCombinedLabelPdf(QString jobNumber)
{
    return pdf(QStringLiteral("/jobs/combined-label-pdf/") + encodeQueryValue(jobNumber));
}

QCoro::Task<QString> ApiJobRepository::getDeliveryNotePdf(QString deliveryNoteId)
{
    // Delivery notes offer no letterhead choice to the caller; the value is fixed to false.
    return pdf(QStringLiteral("/delivery-notes/delivery-note-pdf/") + encodeQueryValue(deliveryNoteId) +
               QStringLiteral("?bg=false"));
}

QCoro::Task<void> ApiJobRepository::sendNotification(Job job, QString type)
{
    // The body is an object with the single key "type". The answer is awaited, so a failed request
    // reaches the caller, but its content is dropped.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["type"] = wire::toStd(type);
    co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/jobs/notification/") + encodeQueryValue(job.jobNumber),
        withBody(std::move(body)));
}

QCoro::Task<void> ApiJobRepository::sendJobHistoryNotification(Job job, JobHistory history)
{
    // Two path segments and no body: job number J1 and history entry H2 end in "/J1/H2". Both are
    // encoded separately, so the slash between them stays a separator.
    co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/jobs/job-history-notification/") +
                                                                         encodeQueryValue(job.jobNumber) + u'/' +
                                                                         encodeQueryValue(history.jobHistoryId));
}

QCoro::Task<void> ApiJobRepository::sendCodeRequestNotification(Job job)
{
    co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/jobs/code-request-notification/") + encodeQueryValue(job.jobNumber));
}

QCoro::Task<std::pair<qint64, QList<OrderItem>>> ApiJobRepository::queryOrderItems()
{
    // Lists just the items that have no order date yet.
    const ListResponse response =
        co_await m_api->authenticatedApiRequestList(QStringLiteral("/order-items?ordered_at=null"));
    co_return parseRecordList<OrderItem>(response, orderItemDataText, readOrderItem);
}

QCoro::Task<OrderItem> ApiJobRepository::editOrderItem(OrderItem item)
{
    // The id selects the item and the body carries its fields. The returned item is read from the
    // backend's answer, not from the argument.
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/order-items/") + encodeQueryValue(item.orderItemId),
        withBody(item.toEntity().toJson()));
    co_return parseRecord(orderItemDataText, [&] { return readOrderItem(json); });
}

QCoro::Task<void> ApiJobRepository::deleteOrderItem(OrderItem item)
{
    // Whatever the backend answers besides its status is not read.
    co_await m_api->authenticatedApiRequestRaw(RequestType::delete_,
                                               QStringLiteral("/order-items/") + encodeQueryValue(item.orderItemId));
}

QCoro::Task<std::pair<qint64, QList<DeliveryTarget>>> ApiJobRepository::queryDeliveryTargets(QString searchText)
{
    // Fetches at most the first 25 matches. There is no paging here, so a longer result has to be
    // narrowed by the search text.
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        QStringLiteral("/delivery-targets?take=25&skip=0&all=") + encodeQueryValue(searchText));
    co_return parseRecordList<DeliveryTarget>(response, deliveryTargetDataText, &DeliveryTarget::fromJson);
}

QCoro::Task<void> ApiJobRepository::deleteDeliveryTarget(QString deliveryTargetId)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, QStringLiteral("/delivery-targets/") +
                                                                            encodeQueryValue(deliveryTargetId));
}
