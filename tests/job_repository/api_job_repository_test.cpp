#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "../repository_support/failure_text.h"
#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "core/utils/pending_work.h"
#include "job_repository/api_job_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

Q_DECLARE_METATYPE(JobQueryOptions)

namespace {

const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, '\1');
const QByteArray pdfBytes = QByteArray("%PDF-1.7\n") + QByteArray(24, '\2');

Json jobJson(const char *number, const char *updatedAt = "2026-03-01T09:00:00.000Z", bool closed = false)
{
    return Json{{"job_number", number},
                {"customer", {{"customer_number", "K-5"}, {"first_name", "Anna"}, {"last_name", "Berg"}}},
                {"serial_number", "IMEI-1"},
                {"return_card", "RK 7"},
                {"updated_at", updatedAt},
                {"closed_at", closed ? Json("2026-03-02T09:00:00.000Z") : Json(nullptr)}};
}

Customer customer(std::optional<QString> number)
{
    CustomerData data;
    data.customerNumber = std::move(number);
    data.firstName = QStringLiteral("Anna");
    data.lastName = QStringLiteral("Berg");
    data.category = Customer::customerCategory;
    return Customer(data);
}

Job newJob(std::optional<Customer> owner = customer(QStringLiteral("K-5")))
{
    JobData data;
    data.customer = std::move(owner);
    data.serialNumber = QStringLiteral("IMEI-1");
    data.returnCard = QStringLiteral("RK 7");
    return Job(data);
}

JobHistoryImage storedPicture(const char *id)
{
    return JobHistoryImage{QString::fromLatin1(id), QString::fromLatin1(id) + u".png",
                           QStringLiteral("cdn.example/") + QString::fromLatin1(id), std::nullopt};
}

JobHistoryImage newPicture(const QByteArray &bytes)
{
    return JobHistoryImage{QString(), QString(), QString(), bytes};
}

JobHistory entry(const char *id, QList<JobHistoryImage> images)
{
    JobHistory history;
    history.jobHistoryId = QString::fromLatin1(id);
    history.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    history.message = QStringLiteral("Fotos");
    history.images = std::move(images);
    return history;
}

QStringList methodsAndPaths(const QList<BackendRequest> &requests)
{
    QStringList result;
    for (const BackendRequest &request : requests)
        result << QString::fromLatin1(request.method) + u' ' +
                      (request.outsideApi ? QStringLiteral("upload") : request.path);
    return result;
}

} // namespace

class ApiJobRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiJobRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryPathKeepsTheFilterOrder_data()
    {
        QTest::addColumn<JobQueryOptions>("options");
        QTest::addColumn<QString>("path");
        QTest::newRow("only a search text") << JobQueryOptions{} << "/jobs?take=25&skip=0&all=Display&closed_at=null";

        JobQueryOptions all;
        all.showArchived = std::nullopt;
        QTest::newRow("all jobs") << all << "/jobs?take=25&skip=0&all=Display";

        JobQueryOptions closed;
        closed.showArchived = true;
        closed.sortDateMode = 3;
        QTest::newRow("closed jobs, unknown sort") << closed << "/jobs?take=25&skip=0&all=Display&closed_at=notnull";

        JobQueryOptions every;
        every.count = 50;
        every.offset = 100;
        every.customerNumbers = QStringList{QStringLiteral("K-5"), QStringLiteral("K 6")};
        every.statusWhitelist = QList<int>{1, 4};
        every.deviceGroups = QStringList{QStringLiteral("Smart Watch"), QStringLiteral("A+B")};
        every.showAllBranches = false;
        every.branchNumber = 2;
        every.showOnlyMyJobs = true;
        every.userEmail = QStringLiteral("anna berg+1@example.de");
        every.maintenanceId = QStringLiteral("W/1");
        every.parentCustomerNumber = QStringLiteral("K-1");
        every.sortDateMode = 1;
        QTest::newRow("every filter in order")
            << every
            << "/jobs?take=50&skip=100&all=Display&closed_at=null&customer_number=K-5&customer_number=K%206"
               "&status_index=1&status_index=4&device_group=Smart+Watch&device_group=A%2BB&branch_number=2"
               "&user_email=anna+berg%2B1%40example.de&maintenance_id=W%2F1&parent_customer_number=K-1"
               "&sort=-updated_at";

        JobQueryOptions allBranches;
        allBranches.branchNumber = 2;
        allBranches.userEmail = QStringLiteral("anna@example.de");
        allBranches.sortDateMode = 2;
        QTest::newRow("all branches ignore the branch, own jobs off ignores the user")
            << allBranches << "/jobs?take=25&skip=0&all=Display&closed_at=null&sort=updated_at";
    }
    void queryPathKeepsTheFilterOrder()
    {
        QFETCH(JobQueryOptions, options);
        QFETCH(QString, path);
        QCOMPARE(ApiJobRepository::queryPath(QStringLiteral("Display"), options), path);
    }

    void queryWithOnlyASearchTextListsOpenJobs()
    {
        m_env->backend().seed(QStringLiteral("jobs"), jobJson("1001"));
        m_env->backend().seed(QStringLiteral("jobs"), jobJson("1002", "2026-03-01T09:00:00.000Z", true));
        await(m_repository->queryJobs(QStringLiteral("IMEI & Co")));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.query.query(QUrl::FullyEncoded),
                 QStringLiteral("take=25&skip=0&all=IMEI%20%26%20Co&closed_at=null"));
        QCOMPARE(sent.queryValue(QStringLiteral("all")), QStringLiteral("IMEI & Co"));

        const auto [openCount, open] = await(m_repository->queryJobs(QString()));
        QCOMPARE(openCount, 1);
        QCOMPARE(open.first().jobNumber, QStringLiteral("1001"));
    }

    void returnCardFindsTheOpenJobChangedLast()
    {
        QCOMPARE(await(m_repository->getJobByReturnCard(QStringLiteral("RK 7"))), std::nullopt);
        m_env->backend().seed(QStringLiteral("jobs"), jobJson("1001", "2026-03-01T09:00:00.000Z"));
        m_env->backend().seed(QStringLiteral("jobs"), jobJson("1002", "2026-03-03T09:00:00.000Z"));
        m_env->backend().seed(QStringLiteral("jobs"), jobJson("1003", "2026-03-05T09:00:00.000Z", true));
        const std::optional<Job> found = await(m_repository->getJobByReturnCard(QStringLiteral("RK 7")));
        QCOMPARE(found->jobNumber, QStringLiteral("1002"));
        QCOMPARE(m_env->backend().requests().last().query.query(QUrl::FullyEncoded),
                 QStringLiteral("return_card=RK%207&closed_at=null&sort=-updated_at"));
    }

    void jobWithoutCustomerFailsBeforeAnyRequest()
    {
        const QString text = failureText(awaitFailure(m_repository->createJob(newJob(std::nullopt))));
        QCOMPARE(text, ApiJobRepository::noCustomerText);
        QVERIFY(m_env->backend().requests().isEmpty());
    }

    void newCustomerIsCreatedBeforeTheJob()
    {
        const Job created = await(m_repository->createJob(newJob(customer(std::nullopt))));
        const QList<BackendRequest> log = m_env->backend().requests();
        QCOMPARE(methodsAndPaths(log), (QStringList{QStringLiteral("POST /customers"), QStringLiteral("POST /jobs")}));
        const QString customerNumber =
            QString::fromStdString(m_env->backend().records(QStringLiteral("customers")).front()["customer_number"]);
        COMPARE_JSON(log.last().json()["customer"]["customer_number"], customerNumber.toStdString());
        QVERIFY(!log.last().json().contains("billing_status"));
        QCOMPARE(created.customer->customerNumber, customerNumber);
        QVERIFY(!created.jobNumber.isEmpty());
        QVERIFY(m_env->logText().contains(QStringLiteral("[INFO] creating job with return card: RK 7")));
    }

    // A value of a purchase field a job still holds (an older save sent it along) is never written: the
    // backend would refuse the whole job.
    void jobsCarryOnlyJobFields()
    {
        m_env->backend().seed(QStringLiteral("shops"), {{"shop_number", 7},
                                                        {"extra_fields", Json::array({{{"extra_field_id", "ef-1"},
                                                                                       {"shop_number", 7},
                                                                                       {"domain", "job"},
                                                                                       {"field_name", "Farbe"},
                                                                                       {"category", 0},
                                                                                       {"print_field", false}},
                                                                                      {{"extra_field_id", "ef-2"},
                                                                                       {"shop_number", 7},
                                                                                       {"domain", "bought_device"},
                                                                                       {"field_name", "Speicher"},
                                                                                       {"category", 0},
                                                                                       {"print_field", false}}})}});
        ExtraField colour;
        colour.extraFieldId = QStringLiteral("ef-1");
        colour.shopNumber = 7;
        colour.domain = QStringLiteral("job");
        colour.fieldName = QStringLiteral("Farbe");
        ExtraField storage = colour;
        storage.extraFieldId = QStringLiteral("ef-2");
        storage.domain = QStringLiteral("bought_device");
        storage.fieldName = QStringLiteral("Speicher");
        Job job = newJob();
        job.jobExtraFields = {ExtraFieldValue{colour, QStringLiteral("blau")}, ExtraFieldValue{storage, {}}};
        const Job created = await(m_repository->createJob(job));
        COMPARE_JSON(m_env->backend().requests().last().json()["job_extra_fields"],
                     Json::parse(R"([{"extra_field_id": "ef-1", "value": "blau"}])"));
        const Job updated = await(m_repository->updateJob(created, created.copyWith({}), false));
        COMPARE_JSON(m_env->backend().requests().last().json()["job_extra_fields"],
                     Json::parse(R"([{"extra_field_id": "ef-1", "value": "blau"}])"));
        QCOMPARE(updated.jobNumber, created.jobNumber);
        QCOMPARE(updated.jobExtraFields.size(), 1);
        QCOMPARE(updated.jobExtraFields.at(0).extraField, colour);
    }

    void historyPicturesAreUploadedStoredFirst()
    {
        Job job = newJob();
        job.history = {entry("h1", {storedPicture("p1"), newPicture(pngBytes), storedPicture("p2")}),
                       entry("h2", {storedPicture("p3")})};
        await(m_repository->createJob(job));

        const QList<BackendRequest> log = m_env->backend().requests();
        QCOMPARE(methodsAndPaths(log), (QStringList{QStringLiteral("GET /jobs/file-upload-url"),
                                                    QStringLiteral("PUT upload"), QStringLiteral("POST /jobs")}));
        QCOMPARE(log.at(1).header("content-type"), QByteArray("image/png"));
        const Json sent = log.last().json()["history"];
        QCOMPARE(sent[0]["images"].size(), size_t(3));
        COMPARE_JSON(sent[0]["images"][0]["job_history_image_id"], "p1");
        COMPARE_JSON(sent[0]["images"][1]["job_history_image_id"], "p2");
        const Json uploaded = sent[0]["images"][2];
        QVERIFY(!uploaded.contains("job_history_image_id"));
        COMPARE_JSON(uploaded["image_url"], "");
        QVERIFY(m_env->backend().uploadedFiles().contains(QString::fromStdString(uploaded["image"])));
        COMPARE_JSON(sent[1], job.history[1].toJson());
    }

    // A job saved with a new picture is one piece of pending work, named by what the worker saves, from
    // before it asks for the upload address (a read) to after the job is stored: a close meanwhile
    // waits for all of it.
    void aJobSavedWithAPictureIsPendingAsOneSave()
    {
        std::optional<PendingEntry> save;
        QStringList seen;
        QObject context;
        connect(&PendingWork::instance(), &PendingWork::started, &context, [&](const PendingEntry &started) {
            if (!save)
                save = started;
        });
        connect(&m_env->backend(), &TestBackend::requestReceived, &context, [&] {
            const QList<PendingEntry> running = PendingWork::instance().running();
            const bool pending = save && std::any_of(running.cbegin(), running.cend(),
                                                     [&](const PendingEntry &entry) { return entry.id == save->id; });
            seen << methodsAndPaths({m_env->backend().requests().last()}).first() +
                        (pending ? QStringLiteral(": pending") : QStringLiteral(": not pending"));
        });
        Job job = newJob();
        job.history = {entry("h1", {newPicture(pngBytes)})};
        await(m_repository->createJob(job));

        QVERIFY(save);
        QCOMPARE(save->what, QStringLiteral("Auftrag wird gespeichert"));
        QCOMPARE(seen, (QStringList{QStringLiteral("GET /jobs/file-upload-url: pending"),
                                    QStringLiteral("PUT upload: pending"), QStringLiteral("POST /jobs: pending")}));
        QCOMPARE(PendingWork::instance().count(), 0);
    }

    void pdfPicturesAskForAPdfAddress()
    {
        Job job = newJob();
        job.history = {entry("h1", {newPicture(pdfBytes)})};
        await(m_repository->createJob(job));
        const BackendRequest address = m_env->backend().requests().first();
        QCOMPARE(address.path, QStringLiteral("/jobs/file-upload-url"));
        QCOMPARE(address.queryValue(QStringLiteral("file_type")), QStringLiteral("pdf"));
        QCOMPARE(m_env->backend().uploadedFiles().first().contentType, QByteArray("application/pdf"));
    }

    void pdfNeedsItsFourSignatureBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("three bytes") << QByteArray("%PD") << false;
        QTest::newRow("signature only") << QByteArray("%PDF") << true;
        QTest::newRow("picture") << pngBytes << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void pdfNeedsItsFourSignatureBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdf);
        QCOMPARE(ApiJobRepository::isPdf(bytes), pdf);
    }

    void firstFailedUploadSendsNothing()
    {
        Job job = newJob();
        job.history = {entry("h1", {newPicture(QByteArray("%PD")), newPicture(pngBytes)})};
        const QString text = failureText(awaitFailure(m_repository->createJob(job)));
        QCOMPARE(text, QStringLiteral("Could not determine Fileformat for the image."));
        QCOMPARE(methodsAndPaths(m_env->backend().requests()),
                 QStringList{QStringLiteral("GET /jobs/file-upload-url")});
        QVERIFY(m_env->backend().uploadedFiles().isEmpty());
        QVERIFY(m_env->backend().records(QStringLiteral("jobs")).empty());
    }

    void updateGoesToTheLoadedNumber_data()
    {
        QTest::addColumn<bool>("includeBillingStatus");
        QTest::newRow("billing status unchanged") << false;
        QTest::newRow("billing status changed") << true;
    }
    void updateGoesToTheLoadedNumber()
    {
        QFETCH(bool, includeBillingStatus);
        m_env->backend().seed(QStringLiteral("jobs"), jobJson("10/01"));
        Job loaded = newJob();
        loaded.jobNumber = QStringLiteral("10/01");
        Job edited = loaded;
        edited.jobNumber = QStringLiteral("1099");
        edited.billingStatus = 2;
        const Job updated = await(m_repository->updateJob(loaded, edited, includeBillingStatus));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.segments, (QStringList{QStringLiteral("jobs"), QStringLiteral("10/01")}));
        COMPARE_JSON(put.json()["job_number"], "1099");
        QCOMPARE(put.json().contains("billing_status"), includeBillingStatus);
        QCOMPARE(updated.jobNumber, QStringLiteral("1099"));
        const QString log = m_env->logText();
        QVERIFY(log.indexOf(QStringLiteral("update job with return card: RK 7")) <
                log.indexOf(QStringLiteral("updated job with return card: RK 7")));
    }

    void publicJobAnswersItsNumber()
    {
        const QString number = await(m_repository->createPublicJob(7, newJob()));
        QVERIFY(!number.isEmpty());
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/jobs/public/kiosk/7"));

        m_env->backend().respond("POST", QStringLiteral("/jobs/public/kiosk/7"), BackendResponse::json({{"ok", true}}));
        const QString text = failureText(awaitFailure(m_repository->createPublicJob(7, newJob())));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse job data: ")), qPrintable(text));
    }

    void notificationsAndDeletion()
    {
        m_env->backend().seed(QStringLiteral("jobs"), jobJson("1001"));
        Job job = newJob();
        job.jobNumber = QStringLiteral("1001");
        await(m_repository->sendNotification(job, QStringLiteral("status_changed")));
        BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/jobs/notification/1001"));
        COMPARE_JSON(sent.json(), (Json{{"type", "status_changed"}}));

        await(m_repository->sendJobHistoryNotification(job, entry("h 1", {})));
        QCOMPARE(m_env->backend().requests().last().segments,
                 (QStringList{QStringLiteral("jobs"), QStringLiteral("job-history-notification"),
                              QStringLiteral("1001"), QStringLiteral("h 1")}));
        await(m_repository->sendCodeRequestNotification(job));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/jobs/code-request-notification/1001"));

        await(m_repository->deleteJob(job));
        QCOMPARE(m_env->backend().requests().last().method, QByteArray("DELETE"));
        QVERIFY(m_env->backend().records(QStringLiteral("jobs")).empty());
        QVERIFY(failedWith<NotFoundError>(awaitFailure(m_repository->getJobByNumber(QStringLiteral("1001")))));
    }

    void documentsUseTheirPaths()
    {
        await(m_repository->getJobPdf(QStringLiteral("1001"), true));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/jobs/job-pdf/1001"));
        QCOMPARE(m_env->backend().requests().last().queryValue(QStringLiteral("bg")), QStringLiteral("true"));
        await(m_repository->getJobHistoryPdf(QStringLiteral("1001"), false));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/jobs/job-history-pdf/1001"));
        QCOMPARE(m_env->backend().requests().last().queryValue(QStringLiteral("bg")), QStringLiteral("false"));
        await(m_repository->getJobLabelPdf(QStringLiteral("1001")));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/jobs/job-label-pdf/1001"));
        await(m_repository->getCombinedLabelPdf(QStringLiteral("1001")));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/jobs/combined-label-pdf/1001"));
        await(m_repository->getDeliveryNotePdf(QStringLiteral("LS 1")));
        const BackendRequest note = m_env->backend().requests().last();
        QCOMPARE(note.segments.last(), QStringLiteral("LS 1"));
        QCOMPARE(note.queryValue(QStringLiteral("bg")), QStringLiteral("false"));
    }

    void orderItemsAndDeliveryTargets()
    {
        m_env->backend().seed(QStringLiteral("order-items"), Json{{"order_item_id", "o1"},
                                                                  {"job_number", "1001"},
                                                                  {"item_name", "Display"},
                                                                  {"ordered_at", nullptr},
                                                                  {"job", jobJson("1001")}});
        m_env->backend().seed(QStringLiteral("order-items"),
                              Json{{"order_item_id", "o2"}, {"ordered_at", "2026-03-01T10:00:00.000Z"}});
        const auto [count, items] = await(m_repository->queryOrderItems());
        QCOMPARE(m_env->backend().requests().last().query.query(QUrl::FullyEncoded), QStringLiteral("ordered_at=null"));
        QCOMPARE(count, 1);
        QCOMPARE(items.first().job->jobNumber, QStringLiteral("1001"));

        OrderItem ordered = items.first().copyWith(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        const OrderItem edited = await(m_repository->editOrderItem(ordered));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/order-items/o1"));
        QVERIFY(edited.orderedAt.has_value());

        m_env->backend().respond("DELETE", QStringLiteral("/order-items/o1"), BackendResponse::empty(200));
        await(m_repository->deleteOrderItem(edited));

        m_env->backend().seed(QStringLiteral("delivery-targets"), Json{{"delivery_target_id", "d1"},
                                                                       {"company", "Werkstatt Süd"},
                                                                       {"street", "Weg 1"},
                                                                       {"plz_city", "80331 München"}});
        const auto [targets, list] = await(m_repository->queryDeliveryTargets(QStringLiteral("Süd")));
        QCOMPARE(m_env->backend().requests().last().queryValue(QStringLiteral("all")), QStringLiteral("Süd"));
        QCOMPARE(targets, 1);
        QCOMPARE(list.first().company, QStringLiteral("Werkstatt Süd"));
        await(m_repository->deleteDeliveryTarget(QStringLiteral("d1")));
        QVERIFY(m_env->backend().records(QStringLiteral("delivery-targets")).empty());

        m_env->backend().respond(
            "GET", QStringLiteral("/order-items"),
            BackendResponse::json({{"entities", Json::array({{{"order_item_id", 5}}})}, {"count", 1}}));
        const QString text = failureText(awaitFailure(m_repository->queryOrderItems()));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse order item data: ")), qPrintable(text));
    }

    void topicCarriesJobs()
    {
        QSignalSpy messages(m_repository->job(), &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("jobs")));
        m_env->backend().publish(QStringLiteral("jobs"), QStringLiteral("update"), Json{{"errors", "keine"}});
        m_env->backend().createRecord(QStringLiteral("jobs"), jobJson("1005"));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().value<TopicMessage>().record<Job>().jobNumber, QStringLiteral("1005"));
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse job update")));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiJobRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiJobRepositoryTest)
#include "api_job_repository_test.moc"
