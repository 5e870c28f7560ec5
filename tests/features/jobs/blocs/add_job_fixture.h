/*
 * Builds the job editor's holder on fakes that the test and the holder share, so a test can
 * prepare answers before a load and read the recorded calls after it. A test creates the fixture,
 * stores jobs if it needs them, and opens the holder with open(), which loads nothing yet;
 * openStoredJob() and openLoaded() also add the load and wait for it. The waiting helpers run the
 * event loop until the holder reaches a status. Destroying the fixture closes the holder first and
 * then lets the remaining work finish.
 */
#pragma once

// The job editor's holder on in-memory repositories, with the shop's statuses, a main process and free
// storage places, a recording file opener and printer, and waits that return at once but are recorded.

#include <chrono>
#include <functional>
#include <memory>

#include <QCoro/QCoroTimer>
#include <QTest>

#include "features/jobs/blocs/add_job_bloc.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/fakes/fake_invoice_repository.h"
#include "support/fakes/fake_job_repository.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/fakes/fake_signature_repository.h"
#include "support/fakes/recording_file_opener.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/run_until_idle.h"

inline Status addJobStatus(int index, const QString &name, StatusType type = StatusType::defaultStatus)
{
    Status status;
    status.statusIndex = index;
    status.name = name;
    status.type = type;
    return status;
}

inline StoragePlace addJobPlace(const QString &name, QStringList allowed = {})
{
    StoragePlace place;
    place.name = name;
    place.allowedCategories = std::move(allowed);
    return place;
}

// The device has no price list, so a holder that needs its prices has to ask the devices fake for
// them. The model is derived from the id: "d1" gives "Modell d1".
inline Device addJobDevice(const QString &id, const QString &group)
{
    Device device;
    device.deviceId = id;
    device.group = group;
    device.model = QStringLiteral("Modell ") + id;
    return device;
}

inline Error addJobError(const QString &name)
{
    Error error;
    error.name = name;
    return error;
}

// The fakes are public on purpose: tests change their contents and make their calls fail or stall
// while the holder is using the same objects.
struct AddJobFixture {
    std::shared_ptr<FakeJobRepository> jobs = std::make_shared<FakeJobRepository>();
    std::shared_ptr<FakeStatusRepository> statuses = std::make_shared<FakeStatusRepository>();
    std::shared_ptr<FakeProcessRepository> processes = std::make_shared<FakeProcessRepository>();
    std::shared_ptr<FakeStoragePlaceRepository> places = std::make_shared<FakeStoragePlaceRepository>();
    std::shared_ptr<FakeDeviceRepository> devices = std::make_shared<FakeDeviceRepository>();
    std::shared_ptr<FakeSignatureRepository> signatures = std::make_shared<FakeSignatureRepository>();
    std::shared_ptr<FakeKvaRepository> kvas = std::make_shared<FakeKvaRepository>();
    std::shared_ptr<FakeInvoiceRepository> invoices = std::make_shared<FakeInvoiceRepository>();
    std::shared_ptr<FakeCustomerRepository> customers = std::make_shared<FakeCustomerRepository>();
    std::shared_ptr<FakeConditionRepository> conditions = std::make_shared<FakeConditionRepository>();
    std::shared_ptr<FakeErrorRepository> errors = std::make_shared<FakeErrorRepository>();
    std::shared_ptr<FakeLoanerRepository> loaners = std::make_shared<FakeLoanerRepository>();
    std::shared_ptr<FakePartRepository> parts = std::make_shared<FakePartRepository>();
    std::shared_ptr<RecordingFileOpener> opener = std::make_shared<RecordingFileOpener>();
    std::shared_ptr<TestPdfPrinter> printer = std::make_shared<TestPdfPrinter>();
    // Every wait the holder asked for, in order.
    std::shared_ptr<QList<std::chrono::milliseconds>> waits = std::make_shared<QList<std::chrono::milliseconds>>();
    Shop shop;
    User worker;
    Customer customer;
    // Empty until open() is called; the waiting helpers use it without a check.
    std::unique_ptr<jobs::AddJobBloc> bloc;

    AddJobFixture()
    {
        // Order and types both matter: a new job takes "Angenommen" from the front, and the status
        // for estimates is found by its type kvaAsked.
        statuses->statuses = {addJobStatus(0, QStringLiteral("Angenommen")),
                              addJobStatus(1, QStringLiteral("Kostenvoranschlag angelegt"), StatusType::kvaAsked),
                              addJobStatus(2, QStringLiteral("Versendet"), StatusType::deviceSend),
                              addJobStatus(3, QStringLiteral("KVA angenommen"), StatusType::kvaAccepted),
                              addJobStatus(4, QStringLiteral("In Reparatur"), StatusType::inRepair),
                              addJobStatus(9, QStringLiteral("Abgeholt"))};
        Process main;
        main.name = QStringLiteral("Werkstatt");
        main.main = true;
        processes->mainProcess = main;
        // A1 stands first, so a new job without a device gets it. T1 stands last, and a test
        // relies on that to remove it with removeLast().
        places->places = {addJobPlace(QStringLiteral("A1"), {QStringLiteral("Handy")}),
                          addJobPlace(QStringLiteral("T1"), {QStringLiteral("Tablet")})};
        worker.firstName = QStringLiteral("Max");
        worker.lastName = QStringLiteral("Muster");
        worker.email = QStringLiteral("max@example.de");
        customer.customerNumber = QStringLiteral("K-1");
        customer.firstName = QStringLiteral("Erika");
        customer.lastName = QStringLiteral("Mustermann");
    }

    // Lets the withdrawal that closing starts finish, so that nothing is left running at exit.
    ~AddJobFixture()
    {
        // The holder exists only if the test opened one.
        if (bloc)
            bloc->close();
        bloc.reset();
        // The fakes are still alive here, because members are destroyed only after this body has
        // run, so late work still finds its repositories.
        runUntilIdle();
    }

    // Puts a new holder in place of an earlier one, so a reference from a previous call is no
    // longer valid. With neither job nor number the holder prepares a new job once LoadData is
    // added.
    jobs::AddJobBloc &open(std::optional<Job> job = std::nullopt, std::optional<QString> number = std::nullopt,
                           bool withCustomer = true, bool quickMode = false)
    {
        jobs::AddJobRepositories repositories;
        // The member `jobs` and the namespace share a name. Before `::` the compiler looks only
        // for namespaces and types, so `jobs::` means the namespace and plain `jobs` the fake.
        repositories.job = jobs;
        repositories.status = statuses;
        repositories.storagePlace = places;
        repositories.device = devices;
        repositories.process = processes;
        repositories.signature = signatures;
        repositories.kva = kvas;
        repositories.invoice = invoices;
        repositories.customer = customers;
        repositories.condition = conditions;
        repositories.error = errors;
        repositories.loaner = loaners;
        repositories.part = parts;
        jobs::AddJobServices services;
        services.fileOpener = opener;
        services.pdfPrinter = printer;
        // Captures the shared list and not the fixture, so recording does not depend on the
        // fixture's address. The requested time is noted, then a sleep of zero still goes through
        // the event loop, which keeps the holder's real order of steps without the delay.
        services.delay = [waits = waits](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            waits->append(duration);
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        };
        bloc = std::make_unique<jobs::AddJobBloc>(worker, withCustomer ? std::optional(customer) : std::nullopt,
                                                  std::move(job), std::move(number), repositories, quickMode, shop,
                                                  services);
        return *bloc;
    }

    // A saved job as the backend holds it.
    Job storedJob(const QString &number, int statusIndex = 4)
    {
        Job job;
        job.jobNumber = number;
        job.customer = customer;
        // With the default index 4 the job gets "In Reparatur"; an index that no status has leaves
        // the job's status unset.
        for (const Status &status : std::as_const(statuses->statuses)) {
            if (status.statusIndex == statusIndex)
                job.status = status;
        }
        job.serialNumber = QStringLiteral("SN-") + number;
        job.device = addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy"));
        job.errors = {addJobError(QStringLiteral("Display"))};
        jobs->jobs.insert(number, job);
        return job;
    }

    // The stored job 4711 of the main process, changed by `adjust`, opened as the job list opens it: the
    // holder once it loaded.
    jobs::AddJobBloc &openStoredJob(const std::function<void(Job &)> &adjust = {})
    {
        Job job = storedJob(QStringLiteral("4711"));
        job.process = processes->mainProcess;
        if (adjust)
            adjust(job);
        // Stored again after `adjust`, so the fake's version and the one handed to open() agree.
        // The key is read from the job, since `adjust` may have changed its number.
        jobs->jobs.insert(job.jobNumber, job);
        open(job);
        bloc->add(jobs::LoadData{std::nullopt, true, false});
        (void)QTest::qWaitFor([this] { return bloc->state().status == jobs::AddJobStatus::loaded; });
        return *bloc;
    }

    // Opens the stored job and waits until its estimates are loaded; false when that never happens.
    bool openLoaded(const Job &job)
    {
        open(job);
        bloc->add(jobs::LoadData{std::nullopt, true, false});
        return QTest::qWaitFor(
            [this] { return kvas->script.calls.size() > 0 && bloc->state().status == jobs::AddJobStatus::loaded; });
    }

    // Waits until the holder settles in `status`.
    bool settlesIn(jobs::AddJobStatus status)
    {
        return QTest::qWaitFor([this, status] { return bloc->state().status == status; });
    }

    // Waits until the holder is in `status` or passes through it: a save ends in `saved` only until the
    // estimates are reloaded right after it.
    bool passesThrough(jobs::AddJobStatus status)
    {
        // Starts with the current status, because a status reached before the connection is made
        // sends no further signal.
        bool reached = bloc->state().status == status;
        // Checks at each state change and not at intervals, so even a status that the next state
        // replaces immediately is noticed.
        const QMetaObject::Connection watch = QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] {
            if (bloc->state().status == status)
                reached = true;
        });
        const bool passed = QTest::qWaitFor([&] { return reached; });
        // The watcher refers to the local `reached`, so it has to be disconnected before this
        // function returns.
        QObject::disconnect(watch);
        return passed;
    }
};
