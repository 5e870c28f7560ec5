// The job editor's holder on the real repositories and client against the test backend, with the test
// as the signature pad: a new job saved with the pad's signature, a lock code from the pad, and
// history pictures saved to the Downloads folder.

#include <QDir>
#include <QFile>
#include <QTest>

#include "core/local_cache.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "invoice_repository/api_invoice_repository.h"
#include "job_repository/api_job_repository.h"
#include "kva_repository/api_kva_repository.h"
#include "process_repository/api_process_repository.h"
#include "signature_repository/api_signature_repository.h"
#include "status_repository/api_status_repository.h"
#include "storage_place_repository/api_storage_place_repository.h"
#include "support/api_test_environment.h"
#include "support/fakes/recording_file_opener.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace jobs;

namespace {

// The status record as it is seeded into the backend: index, name and type vary, the remaining
// fields are the same for the three statuses that init() seeds.
Json addJobBackendStatus(int index, const char *name, int type)
{
    return Json{{"status_index", index},
                {"name", name},
                {"type", type},
                {"repeat_time", 0},
                {"external", false},
                {"internal", false},
                {"automatic_notification", false},
                {"clear_storage", false}};
}

} // namespace

// A test runs in a fixed order: init() seeds a fresh backend, openEditor() builds the holder on it
// and waits for the load, the test adds events, and cleanup() takes both down again. What the
// holder did is read twice, from its state and from the backend's records, so a state that merely
// looks right does not pass.
class AddJobAgainstBackendTest : public QObject {
    Q_OBJECT

private:
    // Declared before the holder, so that even plain member destruction, which runs in reverse
    // order, takes the holder down before the environment its repositories talk to.
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<AddJobBloc> m_bloc;
    // The local counterpart of the seeded customer K-1, handed to the holder and to the signature
    // request; init() keeps both in step.
    Customer m_customer;

    TestBackend &backend() { return m_env->backend(); }

    // Polls the current status while the event loop runs, for up to 10 seconds because real
    // requests are behind it. It suits a status that stands until the next event; one that is
    // replaced at once can slip between two polls.
    bool settlesIn(AddJobStatus status)
    {
        return QTest::qWaitFor([&] { return m_bloc->state().status == status; }, 10000);
    }

    // Builds the holder as for a new job and returns once its first load is done, so tests can
    // read the chosen defaults straight away. Needs init() to have run.
    void openEditor()
    {
        auto api = m_env->api();
        AddJobRepositories repositories;
        repositories.customer = std::make_shared<ApiCustomerRepository>(api);
        // The job repository is given the customer repository, so that one has to be built first;
        // both then share the same instance and client.
        repositories.job = std::make_shared<ApiJobRepository>(api, repositories.customer);
        repositories.status = std::make_shared<ApiStatusRepository>(api);
        repositories.storagePlace = std::make_shared<ApiStoragePlaceRepository>(api);
        repositories.device = std::make_shared<ApiDeviceRepository>(api);
        repositories.process = std::make_shared<ApiProcessRepository>(api);
        repositories.signature = std::make_shared<ApiSignatureRepository>(api);
        repositories.kva = std::make_shared<ApiKvaRepository>(api);
        repositories.invoice = std::make_shared<ApiInvoiceRepository>(api);
        AddJobServices services;
        services.fileOpener = std::make_shared<RecordingFileOpener>();
        services.pdfPrinter = std::make_shared<TestPdfPrinter>();
        User worker;
        worker.email = QStringLiteral("werkstatt@example.de");
        worker.lastName = QStringLiteral("Muster");
        // The two empty optionals are the job and the job number. With neither given, the load
        // prepares a new job from the seeded defaults instead of fetching one.
        m_bloc = std::make_unique<AddJobBloc>(worker, m_customer, std::nullopt, std::nullopt, repositories, false,
                                              Shop(), services);
        m_bloc->add(LoadData{std::nullopt, true, false});
        QVERIFY(settlesIn(AddJobStatus::loaded));
    }

    // Builds the job to be signed from the defaults the load put into the state, so the test
    // follows the same choices as the form. The serial number is set here and not read from its
    // text field; the test looks for it again in the saved record.
    Job jobFromForm() const
    {
        Job job;
        job.customer = m_bloc->state().customer;
        job.status = m_bloc->state().statusElement;
        job.process = m_bloc->state().process;
        job.storage = m_bloc->state().storagePlace;
        job.serialNumber = QStringLiteral("IMEI-4711");
        return job;
    }

    // The pad's answer: the signature station writes it into the request.
    void padAnswers(const Json &changes)
    {
        // The answer is written only after the holder listens on the topic. Written earlier, the
        // live message could go out with nobody subscribed, and the wait for the signature would
        // run into its timeout.
        QVERIFY(QTest::qWaitFor([&] { return backend().subscribedTopics().contains(QStringLiteral("jobsToSign")); },
                                10000));
        // Reads the id through the optional without a check, so callers first wait until the state
        // holds a request, by status or by has_value().
        const QString id = m_bloc->state().jobToSign->jobToSignId;
        QVERIFY(backend().updateRecord(QStringLiteral("jobs-to-sign"), id, changes).has_value());
    }

private Q_SLOTS:
    // The seeds are arranged so that the right default is not simply the first record: the main
    // process and the free storage place both come second.
    void init()
    {
        // The cache is reached through a free function and outlives a single test, so entries of
        // an earlier test would otherwise leak into this one.
        cache().clear();
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        backend().seedMany(QStringLiteral("status"), {addJobBackendStatus(0, "Angenommen", 0),
                                                      addJobBackendStatus(1, "Kostenvoranschlag angelegt", 1),
                                                      addJobBackendStatus(9, "Abgeholt", 0)});
        // "Express" comes first but is not the main process. A holder that took the first record
        // would show it, and the check for "Werkstatt" would fail.
        backend().seedMany(QStringLiteral("processes"),
                           {Json{{"process_index", 1}, {"name", "Express"}, {"main", false}, {"important", true}},
                            Json{{"process_index", 2}, {"name", "Werkstatt"}, {"main", true}, {"important", false}}});
        // "Fach 1" already carries a job, so the query for free places has to pass over it and
        // yield "Fach 2".
        backend().seedMany(QStringLiteral("storages"),
                           {Json{{"storage_index", 1},
                                 {"name", "Fach 1"},
                                 {"allowed_categories", {"Handy"}},
                                 {"jobIds", {{"job_number", "1000"}}}},
                            Json{{"storage_index", 2}, {"name", "Fach 2"}, {"allowed_categories", {"Handy"}}}});
        backend().seed(QStringLiteral("customers"), Json{{"customer_number", "K-1"},
                                                         {"first_name", "Erika"},
                                                         {"last_name", "Mustermann"},
                                                         {"category", "Kunde"}});
        m_customer.customerNumber = QStringLiteral("K-1");
        m_customer.firstName = QStringLiteral("Erika");
        m_customer.lastName = QStringLiteral("Mustermann");
        m_customer.category = QStringLiteral("Kunde");
    }

    // Runs after failed tests too, so the holder may be missing when a test stopped early.
    void cleanup()
    {
        if (m_bloc)
            m_bloc->close();
        // Work that closing sets off still needs the backend, so the loop is run empty before the
        // holder and then the environment are destroyed.
        runUntilIdle();
        m_bloc.reset();
        m_env.reset();
    }

    // Follows the save in two stages: the request for a signature creates a record for the pad and
    // no job, and the pad's answer then triggers the save.
    void aNewJobIsSavedWithThePadsSignature()
    {
        openEditor();
        QCOMPARE(m_bloc->state().statusElement->name, QStringLiteral("Angenommen"));
        QCOMPARE(m_bloc->state().process->name, QStringLiteral("Werkstatt"));
        QCOMPARE(m_bloc->state().storagePlace->name, QStringLiteral("Fach 2"));
        QCOMPARE(backend().requests("GET", QStringLiteral("/free-storages")).first().query.toString(),
                 QStringLiteral("take=25&skip=0&all="));

        m_bloc->signatures().add(RequestSignature{jobFromForm(), m_customer, SignatureType::jobCreated, Shop(),
                                                  QStringLiteral("Muster"), false});
        QVERIFY(settlesIn(AddJobStatus::awaitingSignature));
        QCOMPARE(backend().records(QStringLiteral("jobs-to-sign")).size(), size_t(1));
        // At this point the holder waits for the pad. A job found here would have been saved
        // without its signature.
        QVERIFY(backend().records(QStringLiteral("jobs")).empty());

        padAnswers(Json{{"signature", "pad-unterschrift.png"}});
        QVERIFY(settlesIn(AddJobStatus::created));
        const std::vector<Json> jobs = backend().records(QStringLiteral("jobs"));
        QCOMPARE(jobs.size(), size_t(1));
        QCOMPARE(jobs[0].value("signature_created", ""), std::string("pad-unterschrift.png"));
        QCOMPARE(jobs[0].value("serial_number", ""), std::string("IMEI-4711"));
        // jobFromForm() sets no job number, so the number in the state has to come from the
        // backend's answer to the save.
        QCOMPARE(m_bloc->state().job->jobNumber, QString::fromStdString(jobs[0].value("job_number", "")));
        // The answered request is gone from the pad.
        QVERIFY(QTest::qWaitFor([&] { return backend().records(QStringLiteral("jobs-to-sign")).empty(); }));
    }

    void aLockCodeFromThePadNeverReachesTheLog()
    {
        openEditor();
        m_bloc->signatures().add(RequestCode{});
        // Waits for the request itself and not for a status, because padAnswers() needs its id
        // from the state.
        QVERIFY(QTest::qWaitFor([&] { return m_bloc->state().jobToSign.has_value(); }, 10000));
        padAnswers(Json{{"entered_code", "2580"}});
        QVERIFY(settlesIn(AddJobStatus::gotCode));
        QCOMPARE(m_bloc->state().code, std::optional(QStringLiteral("2580")));
        QVERIFY(QTest::qWaitFor([&] { return backend().records(QStringLiteral("jobs-to-sign")).empty(); }));
        // Absence check: the answer to the removal leaves nothing to wait for when it is no error; this
        // gives an error the time to arrive.
        QTest::qWait(50);
        QVERIFY(m_bloc->state().status != AddJobStatus::error);
        QVERIFY(!m_env->logText().contains(QStringLiteral("2580")));
    }

    void historyPicturesAreSavedToDownloads()
    {
        RouteOptions open;
        // The picture route answers without a signed-in session, so the result does not depend on
        // whether the download sends credentials.
        open.requiresAuth = false;
        backend().route(
            "GET", QStringLiteral("/bilder/:name"),
            [](const BackendRequest &request) {
                // The body is the picture's own name. That lets the test tell from a saved file's
                // content which picture ended up in it.
                return BackendResponse::raw(200, request.params.value(QStringLiteral("name")).toUtf8(), "image/png");
            },
            open);
        // This address also fits the pattern route above, which would answer 200; the fixed answer
        // has to win for the error step below to work.
        backend().respond("GET", QStringLiteral("/bilder/fehlt.png"),
                          BackendResponse::error(404, QStringLiteral("weg")));
        QDir().mkpath(m_env->downloadsFolder());
        openEditor();
        JobHistory entry = JobHistory::empty();
        for (const char *name : {"a.png", "b.png"}) {
            JobHistoryImage image;
            image.imageUrl = backend().baseUrl() + QStringLiteral("/bilder/") + QString::fromLatin1(name);
            entry.images << image;
        }
        m_bloc->papers().add(DownloadImages{entry});
        QVERIFY(settlesIn(AddJobStatus::downloadedImages));
        // The number at the end is the picture's position counted from zero: a.png gets 0 and
        // b.png gets 1, so this file must contain "b.png".
        QFile second(QDir(m_env->downloadsFolder()).filePath(QStringLiteral("historie_ungesichert_ungesichert_1.png")));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), QByteArray("b.png"));

        // An error answer is never saved as a picture.
        entry.images[1].imageUrl = backend().baseUrl() + QStringLiteral("/bilder/fehlt.png");
        // The first picture can still be loaded; one failing picture is enough to end the whole
        // download in error.
        m_bloc->papers().add(DownloadImages{entry});
        QVERIFY(settlesIn(AddJobStatus::error));
        // Compares just the beginning, since the detail of the failed request follows inside the
        // brackets.
        QVERIFY(m_bloc->state().message->startsWith(
            QStringLiteral("Beim herunterladen der Bilder ist ein Fehler aufgetreten (")));
        QVERIFY(m_bloc->state().messageOverride);
    }
};

MORVANTIS_GUILESS_TEST(AddJobAgainstBackendTest)
#include "add_job_against_backend_test.moc"
