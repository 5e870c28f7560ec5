// Saving in the job editor: a new job after the customer's signature on the pad, a saved job after its
// checks, and the lock code typed on the pad; on in-memory repositories with the test as the pad.

#include <algorithm>

#include <QTest>

#include "add_job_fixture.h"
#include "api_repository/api_error.h"
#include "core/local_cache.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace jobs;

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Takes the request by value, so the caller's copy stays unanswered and can be used again. The id
// is kept, because the editor matches answers by it. Without signature and code the result is a
// message that answers nothing.
JobToSign addJobSaveAnswer(JobToSign request, std::optional<QString> signature, std::optional<QString> code = {})
{
    request.signature = std::move(signature);
    request.enteredCode = std::move(code);
    return request;
}

} // namespace

// The tests send events to the bloc and wait for the state that should follow. The fixture's
// repositories log their calls as text and can be told to fail or to hold a call back, which lets
// a test place a message in the middle of a save.
class AddJobSaveTest : public QObject {
    Q_OBJECT

private:
    // Built anew for each test, so the call log is empty and the request ids start again at
    // "jts-1", which many checks rely on.
    std::unique_ptr<AddJobFixture> f;

    // A new job as the screen builds it from the prepared form.
    Job newJob()
    {
        // The status is read from the bloc, so the editor must be open before this is called. Two
        // calls give equal jobs as long as that status stays the same, which the comparison with
        // jobToSignJob uses. The serial number and the 150 turn up again in the pad request, the
        // serial number also in the search for a lost job.
        Job job;
        job.customer = f->customer;
        job.status = f->bloc->state().statusElement;
        job.device = addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy"));
        job.errors = {addJobError(QStringLiteral("Display"))};
        job.serialNumber = QStringLiteral("IMEI-1");
        job.kvaFrom = 150;
        return job;
    }

    // A failed QVERIFY in here leaves only this helper, not the test that called it; the test goes
    // on and fails at its own checks.
    void openNew()
    {
        f->open();
        f->bloc->add(LoadData{std::nullopt, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
    }

    JobToSign requestSignature(SignatureType type = SignatureType::jobCreated)
    {
        // Each call builds a fresh job with newJob(), so two requests in one test differ in their
        // id but not in the job to be signed.
        f->bloc->signatures().add(RequestSignature{newJob(), f->customer, type, f->shop, f->worker.lastName, false});
        // Returning an empty request when the state is not reached avoids reading jobToSign while
        // it may hold nothing.
        if (!f->settlesIn(AddJobStatus::awaitingSignature))
            return {};
        return *f->bloc->state().jobToSign;
    }

    // The stored job with the status the screen chose, as the screen builds it for saving.
    Job edited(int statusIndex)
    {
        // Needs a loaded job in the state. If no status has the wanted index the job keeps the one
        // it had, so a mistyped index shows up as an unchanged status and not as a crash.
        Job job = *f->bloc->state().job;
        for (const Status &status : std::as_const(f->statuses->statuses)) {
            if (status.statusIndex == statusIndex)
                job.status = status;
        }
        return job;
    }

    // Puts the status into the state and waits until it has arrived there. The EditJob that
    // follows builds its job with the same index, so state and job agree.
    void choose(int statusIndex)
    {
        f->bloc->add(ChangeData{.status = *edited(statusIndex).status});
        QVERIFY(QTest::qWaitFor([&] { return f->bloc->state().statusElement == edited(statusIndex).status; }));
    }

private Q_SLOTS:
    void init()
    {
        // The cache is shared by the tests in this process. Without the clear, the pad number 3
        // that one test stores would be used by the tests after it, which expect pad 1.
        cache().clear();
        f = std::make_unique<AddJobFixture>();
    }
    // Qt runs this after a failed test too, so an editor left waiting does not live on into the
    // next one.
    void cleanup() { f.reset(); }

    void aNewJobIsCreatedOnlyWithThePadsSignature()
    {
        openNew();
        const JobToSign request = requestSignature();
        QCOMPARE(request.jobToSignId, QStringLiteral("jts-1"));
        QVERIFY(f->signatures->script.calls.contains(QStringLiteral("signature 1 jts-1")));
        // The request shown on the pad is filled from the job: the serial number is copied, and
        // the limit of 150 appears as the repair cost.
        const JobToSign sent = f->signatures->createdRequests.first();
        QCOMPARE(sent.signaturePad, 1);
        QCOMPARE(sent.requestType, SignatureType::jobCreated);
        QCOMPARE(sent.serialNumber, std::optional(QStringLiteral("IMEI-1")));
        QCOMPARE(sent.repairCost, std::optional(150.0));
        QCOMPARE(sent.customer, std::optional(f->customer));
        // The whole job waits in the state beside its request. That copy is what gets created once
        // the signature comes, so the answer need not carry a job.
        QCOMPARE(f->bloc->state().jobToSignJob, std::optional(newJob()));

        // Two messages that must not save: one has a signature but belongs to the request "jts-9",
        // the other belongs to the open request but has no signature.
        JobToSign other = request;
        other.jobToSignId = QStringLiteral("jts-9");
        f->signatures->answer(addJobSaveAnswer(other, QStringLiteral("fremd.png")));
        f->signatures->answer(addJobSaveAnswer(request, std::nullopt));
        // That nothing happens cannot be waited for as a state, so pending work is run to its end
        // before the check.
        runUntilIdle();
        QCOMPARE(f->bloc->state().status, AddJobStatus::awaitingSignature);
        QVERIFY(f->jobs->created.isEmpty());

        // The card is scanned while the request is open. It must still reach the created job,
        // although the waiting job was built without one.
        f->bloc->signatures().add(UpdateScannedReturnCard{QStringLiteral("RC-7")});
        f->signatures->answer(addJobSaveAnswer(request, QStringLiteral("unterschrift.png")));
        QVERIFY(f->settlesIn(AddJobStatus::created));
        QCOMPARE(f->jobs->created.size(), 1);
        QCOMPARE(f->jobs->created[0].signatureCreated, QStringLiteral("unterschrift.png"));
        QCOMPARE(f->jobs->created[0].returnCard, std::optional(QStringLiteral("RC-7")));
        // An answered request is withdrawn as well. The logged call ends in 1 here, and in 0 after
        // a delete on the pad.
        QVERIFY(f->signatures->script.calls.contains(QStringLiteral("cancelRequest jts-1 1 1")));
        // newJob() sets no number, so "1001" shows that the state took over the job that the
        // create returned.
        QCOMPARE(f->bloc->state().job->jobNumber, QStringLiteral("1001"));
        QVERIFY(!f->bloc->state().quickMode);
        // Later messages about the request change nothing.
        f->signatures->answer(addJobSaveAnswer(request, QStringLiteral("unterschrift.png")));
        runUntilIdle();
        QCOMPARE(f->jobs->created.size(), 1);
    }

    // The word "delete" passed along with the request marks its removal on the pad. Unlike a
    // message without a signature, which is ignored, this ends the save with an error that has its
    // own text.
    void aDeleteOnThePadCancelsTheSave()
    {
        openNew();
        const JobToSign request = requestSignature();
        f->signatures->answer(request, QStringLiteral("delete"));
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message,
                 std::optional(QStringLiteral("Speichern durch den Kunden abgebrochen (Unterschriftenpad)")));
        QVERIFY(f->bloc->state().messageOverride);
        QVERIFY(f->signatures->script.calls.contains(QStringLiteral("cancelRequest jts-1 1 0")));
        runUntilIdle();
        // Both are checked because they show different things: the list holds the jobs created,
        // the log also the bare call.
        QVERIFY(f->jobs->created.isEmpty());
        QVERIFY(!f->jobs->script.calls.contains(QStringLiteral("createJob")));
    }

    void thePadNumberIsTheWorkstations()
    {
        // Stored before the editor opens and after init has cleared the cache. With nothing
        // stored, the other tests see pad 1.
        cache().insert(CacheKey::keypadNumber, 3);
        openNew();
        requestSignature();
        QVERIFY(f->signatures->script.calls.contains(QStringLiteral("signature 3 jts-1")));
        QCOMPARE(f->signatures->createdRequests.first().signaturePad, 3);
    }

    // Only one request may be open at a time. The second gets the id "jts-2", and from then on an
    // answer to "jts-1" counts as foreign even though it carries a signature.
    void aNewRequestWithdrawsTheOpenOne()
    {
        openNew();
        requestSignature();
        const JobToSign second = requestSignature();
        QCOMPARE(second.jobToSignId, QStringLiteral("jts-2"));
        // The withdrawal is waited for, since the new request may already be open before the old
        // one is gone.
        QVERIFY(QTest::qWaitFor(
            [&] { return f->signatures->script.calls.contains(QStringLiteral("cancelRequest jts-1 1 1")); }));
        // The first request's answer no longer saves anything.
        f->signatures->answer(addJobSaveAnswer(f->signatures->createdRequests.first(), QStringLiteral("alt.png")));
        runUntilIdle();
        QVERIFY(f->jobs->created.isEmpty());
    }

    void aSignatureDrawnHereIsUploadedBeforeTheSave_data()
    {
        QTest::addColumn<bool>("uploadFails");
        QTest::newRow("uploaded") << false;
        QTest::newRow("upload fails") << true;
    }
    void aSignatureDrawnHereIsUploadedBeforeTheSave()
    {
        QFETCH(bool, uploadFails);
        // The failure is set up before the editor opens, so that it is in place when the upload is
        // called.
        if (uploadFails)
            f->signatures->script.failWith(QStringLiteral("uploadSignatureImage"),
                                           UnknownError(500, QStringLiteral("Speicher voll")));
        openNew();
        const JobToSign request = requestSignature();
        // This way the signature comes as image bytes and not as a file name from the pad. The job
        // stores the name that the upload returns, so the upload has to finish before the create
        // is sent.
        f->bloc->signatures().add(ProcessSignature{request, SignatureType::jobCreated, f->customer, f->shop,
                                                   f->worker.lastName, false, QByteArray("\x89PNG")});
        if (uploadFails) {
            QVERIFY(f->settlesIn(AddJobStatus::error));
            QCOMPARE(f->bloc->state().message,
                     std::optional(QStringLiteral("Der Server meldet einen Fehler (Status 500): Speicher voll")));
            // The error state alone does not rule out a create that follows later, so the
            // remaining work is run first.
            runUntilIdle();
            QVERIFY(f->jobs->created.isEmpty());
        } else {
            QVERIFY(f->settlesIn(AddJobStatus::created));
            QCOMPARE(f->jobs->created[0].signatureCreated, QStringLiteral("signature-upload.png"));
        }
    }

    // The skip event carries no job: the one kept with the open request is saved, with the card
    // "RC-9" from the event. The request is withdrawn, and the signature stays an empty text.
    void skippingTheSignatureSavesWithTheChosenStatusAndCard()
    {
        openNew();
        requestSignature();
        f->bloc->signatures().add(
            SkipRequestSignature{f->customer, QStringLiteral("RC-9"), f->shop, f->worker.lastName});
        QVERIFY(f->settlesIn(AddJobStatus::created));
        QVERIFY(f->signatures->script.calls.contains(QStringLiteral("cancelRequest jts-1 1 1")));
        QCOMPARE(f->jobs->created[0].returnCard, std::optional(QStringLiteral("RC-9")));
        QCOMPARE(f->jobs->created[0].status->name, QStringLiteral("Angenommen"));
        QCOMPARE(f->jobs->created[0].signatureCreated, QString());
        QVERIFY(!f->bloc->state().jobToSign);
    }

    void skippingTheClosingSignatureSavesDespiteTheLoaner()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        choose(9);
        f->bloc->add(EditJob{edited(9), f->shop, f->worker.lastName, false, false});
        QVERIFY(f->settlesIn(AddJobStatus::awaitingSignature));
        // The loaner is added only after the save has passed its checks and waits for the
        // signature. An EditJob with a loaner out would stop in loanerNotReturned; the skip must
        // not start that check again.
        f->bloc->add(ChangeData{.loaner = Loaner()});
        f->bloc->signatures().add(SkipRequestSignature{std::nullopt, std::nullopt, f->shop, f->worker.lastName});
        // After saving, the job is loaded again and the state moves on, so saved is looked for as
        // a state passed through and not as the one the editor rests in.
        QVERIFY(f->passesThrough(AddJobStatus::saved));
        QCOMPARE(f->jobs->updates.size(), 1);
        QCOMPARE(f->jobs->updates.first().edited.status->statusIndex, 9);
        QCOMPARE(f->jobs->updates.first().edited.signatureFinished, QString());
    }

    // Without a request there is no waiting job, so the skip has nothing to save and the editor
    // stays in loaded.
    void skippingWithoutARequestSavesNothing()
    {
        openNew();
        f->bloc->signatures().add(SkipRequestSignature{f->customer, std::nullopt, f->shop, f->worker.lastName});
        QVERIFY(QTest::qWaitFor([&] { return f->bloc->state().status == AddJobStatus::loaded; }));
        runUntilIdle();
        QVERIFY(f->jobs->created.isEmpty());
    }

    void aFailedCreateShowsTheError()
    {
        f->jobs->script.failWith(QStringLiteral("createJob"), BadRequestError(QStringLiteral("customer missing")));
        openNew();
        // AddJob saves directly, without asking the pad first. A refused create must leave the
        // state without a job, so that the editor does not treat it as stored.
        f->bloc->add(AddJob{newJob(), f->customer, f->shop, f->worker.lastName});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message,
                 std::optional(QStringLiteral("Der Server hat die Anfrage abgelehnt: customer missing")));
        QVERIFY(!f->bloc->state().job);
    }

    // The answer to a new job's save is lost (the backend may have stored it): the save is not sent
    // again; the editor looks for a job of the device and says what it found, or, when it cannot look,
    // that it is not known whether the job was stored.
    void aCreateWhoseAnswerIsLostIsLookedFor_data()
    {
        QTest::addColumn<QString>("stored"); // the job number the backend holds for the device, or none
        QTest::addColumn<bool>("lookUpFails");
        QTest::addColumn<QString>("told");
        // The device's job is stored under 63, and the message has to name that number. It asks
        // the user to compare, because the job found might be an older one for the same device.
        QTest::newRow("stored before the drop")
            << u"63"_s << false
            << u"Die Verbindung zum Server brach ab, bevor er antwortete. In der Auftragsliste steht ein Auftrag "
               u"für dieses Gerät mit der Nummer 63: Bitte prüfen Sie, ob es der eben gespeicherte Auftrag ist, "
               u"bevor Sie erneut speichern."_s;
        // A search that finds nothing is taken as proof that nothing was stored, so the user is
        // told that saving again is fine.
        QTest::newRow("not stored") << QString() << false
                                    << u"Die Verbindung zum Server brach ab, bevor er antwortete. Der Auftrag wurde "
                                       u"nicht gespeichert; Sie können ihn erneut speichern."_s;
        // A failed search must not read like an empty one: this text leaves open whether the job
        // was stored.
        QTest::newRow("the look fails too")
            << QString() << true
            << u"Die Verbindung zum Server brach ab, bevor er antwortete. Ob gespeichert wurde, ist nicht bekannt: "
               u"Bitte sehen Sie in der Liste nach, bevor Sie erneut speichern."_s;
    }

    void aCreateWhoseAnswerIsLostIsLookedFor()
    {
        QFETCH(QString, stored);
        QFETCH(bool, lookUpFails);
        QFETCH(QString, told);
        // The failure stands for an answer that never came, so whether the backend holds the job
        // is decided by the test itself, further down.
        f->jobs->script.failWith(QStringLiteral("createJob"),
                                 AnswerLostError("Network error for http://127.0.0.1/api/v1/jobs: closed"));
        if (lookUpFails)
            f->jobs->script.failWith(QStringLiteral("queryJobs"), NetworkError("offline"));
        openNew();
        // Two jobs that differ in number and serial number: 62 has "IMEI-2", 63 has the serial
        // number being saved. Naming 62 would mean that the search does not look at the device.
        // They are built after openNew() because newJob() reads the editor's state.
        if (!stored.isEmpty()) {
            Job other = newJob();
            other.jobNumber = u"62"_s;
            other.serialNumber = u"IMEI-2"_s;
            Job same = newJob();
            same.jobNumber = stored;
            f->jobs->jobs.insert(other.jobNumber, other);
            f->jobs->jobs.insert(same.jobNumber, same);
        }
        f->bloc->add(AddJob{newJob(), f->customer, f->shop, f->worker.lastName});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message.value_or(QString()), told);
        // Exactly one create: sending it again could store the job twice if the first one did
        // arrive.
        QCOMPARE(f->jobs->script.calls.count(QStringLiteral("createJob")), 1);
        QVERIFY(f->jobs->script.calls.contains(QStringLiteral("queryJobs IMEI-1")));
        // Even a job that was found is not taken into the state; whether it is the right one is
        // left to the user.
        QVERIFY(!f->bloc->state().job);
    }

    // Rows: the status chosen (index), whether the job holds a loaner, the loaner override, estimate
    // options asked for, and where the save stops.
    void theChecksOfASaveRunInOrder_data()
    {
        QTest::addColumn<int>("storedStatus");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("loaner");
        QTest::addColumn<bool>("overrideLoaner");
        QTest::addColumn<bool>("advancedKva");
        QTest::addColumn<AddJobStatus>("stopsAt");
        // From 4 to 2 without a tracking number the save stops at once; the next row gives the
        // number first and gets through.
        QTest::newRow("send status without tracking number")
            << 4 << 2 << false << false << false << false << AddJobStatus::awaitingTrackingDetails;
        QTest::newRow("send status with tracking number")
            << 4 << 2 << true << false << false << false << AddJobStatus::saved;
        // The loaner comes before the signature: with one out, status 9 stops here, and only with
        // the override does the same choice get as far as the closing signature.
        QTest::newRow("last status with a loaner out")
            << 4 << 9 << false << true << false << false << AddJobStatus::loanerNotReturned;
        QTest::newRow("loaner return confirmed asks the closing signature")
            << 4 << 9 << false << true << true << false << AddJobStatus::awaitingSignature;
        QTest::newRow("reaching the last status asks the closing signature")
            << 4 << 9 << false << false << false << false << AddJobStatus::awaitingSignature;
        // What counts is the change into the last status. From 9 to 9 nothing is signed again,
        // while from 4 to 9 the row above asks for it.
        QTest::newRow("saved again in the last status")
            << 9 << 9 << false << false << false << false << AddJobStatus::saved;
        QTest::newRow("accepted estimate, grouped estimates off")
            << 4 << 3 << false << false << false << false << AddJobStatus::saved;
        // Differs from the row before only in advancedKva: status 3 asks for the options only in a
        // shop that has it on.
        QTest::newRow("accepted estimate asks the options")
            << 4 << 3 << false << false << false << true << AddJobStatus::kvaSelectOptions;
        // Has advancedKva on too, which shows that the setting alone does not bring up the
        // options.
        QTest::newRow("unchanged status") << 4 << 4 << false << false << false << true << AddJobStatus::saved;
    }
    void theChecksOfASaveRunInOrder()
    {
        QFETCH(int, storedStatus);
        QFETCH(int, chosen);
        QFETCH(bool, tracking);
        QFETCH(bool, loaner);
        QFETCH(bool, overrideLoaner);
        QFETCH(bool, advancedKva);
        QFETCH(AddJobStatus, stopsAt);
        // Set before the editor is opened and before EditJob takes its copy of the shop, so both
        // see the same setting.
        f->shop.advancedKva = advancedKva;
        KvaData estimate;
        estimate.kvaId = QStringLiteral("kva-1");
        // One group with two positions: index [0][0] is "Original" and [0][1] is "Nachbau".
        estimate.requiredPositions = {{KvaPosition(QStringLiteral("p1"), 0, QStringLiteral("Original"), 99, {}, false),
                                       KvaPosition(QStringLiteral("p2"), 1, QStringLiteral("Nachbau"), 59, {}, false)}};
        f->kvas->kvas = {Kva(estimate)};
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"), storedStatus)));
        choose(chosen);
        // The tracking data has to be in before the save starts, because the check looks for it
        // then. The last value is true here; with false the editor notifies the customer, as a
        // later test shows.
        if (tracking) {
            f->bloc->add(GotTrackingData{QStringLiteral("00340434"), QStringLiteral("DHL"), true});
            QVERIFY(f->settlesIn(AddJobStatus::gotTrackingDetails));
        }
        if (loaner) {
            // Waiting for the loaner makes sure that the save's check finds it.
            f->bloc->add(ChangeData{.loaner = Loaner()});
            QVERIFY(QTest::qWaitFor([&] { return f->bloc->state().loaner.has_value(); }));
        }
        f->bloc->add(EditJob{edited(chosen), f->shop, f->worker.lastName, false, overrideLoaner});
        QVERIFY(f->passesThrough(stopsAt));
        // Stopping at a check must send nothing: an update goes out only in the rows that end in
        // saved.
        QCOMPARE(f->jobs->updates.size(), stopsAt == AddJobStatus::saved ? 1 : 0);
        // The state keeps the interrupted save. That the last status was not even asked for shows
        // that the tracking check comes before those that need it.
        if (stopsAt == AddJobStatus::awaitingTrackingDetails) {
            QVERIFY(f->bloc->state().save);
            QVERIFY(!f->statuses->script.calls.contains(QStringLiteral("getLastStatus")));
        }
        // The pad is told which signature it asks for: jobArchived when closing, where a new job
        // uses jobCreated.
        if (stopsAt == AddJobStatus::awaitingSignature)
            QCOMPARE(f->signatures->createdRequests.first().requestType, SignatureType::jobArchived);
        // The choice starts as a copy of the estimate's groups. The optional groups are present
        // but empty, which is not the same as having no selection at all.
        if (stopsAt == AddJobStatus::kvaSelectOptions) {
            QCOMPARE(f->bloc->state().selectedRequiredPositions, std::optional(estimate.requiredPositions));
            QCOMPARE(f->bloc->state().selectedOptionalPositions, std::optional(KvaGroups()));
        }
    }

    // Takes two EditJob events: the first stops to ask for the options, the second finds the
    // choice in the state and goes through.
    void theCustomersOptionChoiceIsSavedWithTheEstimate()
    {
        f->shop.advancedKva = true;
        KvaData estimate;
        estimate.kvaId = QStringLiteral("kva-1");
        estimate.requiredPositions = {{KvaPosition(QStringLiteral("p1"), 0, QStringLiteral("Original"), 99, {}, false),
                                       KvaPosition(QStringLiteral("p2"), 1, QStringLiteral("Nachbau"), 59, {}, false)}};
        f->kvas->kvas = {Kva(estimate)};
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        choose(3);
        f->bloc->add(EditJob{edited(3), f->shop, f->worker.lastName, false, false});
        QVERIFY(f->settlesIn(AddJobStatus::kvaSelectOptions));
        // Group 0, position 1, switched on: that is "Nachbau", so in the saved estimate [0][1] is
        // selected and [0][0] is not.
        f->bloc->estimates().add(ToggleKvaOptionSelection{0, 1, true});
        f->bloc->add(EditJob{edited(3), f->shop, f->worker.lastName, false, false});
        QVERIFY(f->passesThrough(AddJobStatus::saved));
        const Kva saved = f->jobs->updates.first().edited.kvas.first();
        QVERIFY(!saved.requiredPositions[0][0].selected);
        QVERIFY(saved.requiredPositions[0][1].selected);
        // The save also moves the estimate itself to accepted, and afterwards the selection is
        // dropped from the state.
        QCOMPARE(saved.status.name, QStringLiteral("KVA angenommen"));
        QVERIFY(!f->bloc->state().selectedRequiredPositions);
    }

    void theClosingSignatureFromThePadIsSavedWithTheJob()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        choose(9);
        f->bloc->add(EditJob{edited(9), f->shop, f->worker.lastName, false, false});
        QVERIFY(f->settlesIn(AddJobStatus::awaitingSignature));
        // The answer alone lets the waiting save go on; no second EditJob is sent. The file name
        // goes into signatureFinished, where a new job's signature goes into signatureCreated.
        f->signatures->answer(addJobSaveAnswer(*f->bloc->state().jobToSign, QStringLiteral("abholung.png")));
        QVERIFY(f->passesThrough(AddJobStatus::saved));
        QCOMPARE(f->jobs->updates.first().edited.signatureFinished, QStringLiteral("abholung.png"));
    }

    // The error for a 403 carries the name of the permission, which the message passes on with
    // messageOverride set. Other failures keep the general text for their kind and leave it unset.
    void aRefusedSaveNamesTheMissingPermission_data()
    {
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("messageOverride");
        QTest::newRow("403") << true
                             << QStringLiteral("Beim Speichern des Auftrags ist ein Fehler aufgetreten: Ihnen fehlt "
                                               "die Berechtigung dafür (job.update).")
                             << true;
        QTest::newRow("other failure") << false
                                       << QStringLiteral(
                                              "Der Server meldet einen Konflikt mit dem gespeicherten Stand: version")
                                       << false;
    }
    void aRefusedSaveNamesTheMissingPermission()
    {
        QFETCH(bool, forbidden);
        QFETCH(QString, message);
        QFETCH(bool, messageOverride);
        // Both rows fail in the same call, so only the kind of error can make the difference
        // between the messages.
        if (forbidden)
            f->jobs->script.failWith(QStringLiteral("updateJob"), ForbiddenError(QStringLiteral("job.update")));
        else
            f->jobs->script.failWith(QStringLiteral("updateJob"), ConflictError(QStringLiteral("version")));
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->bloc->add(EditJob{edited(4), f->shop, f->worker.lastName, false, false});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message, std::optional(message));
        QCOMPARE(f->bloc->state().messageOverride, messageOverride);
    }

    // Choosing 0 equals the stored value and counts as no change, so it is not sent either. Only
    // the 2 differs.
    void theBillingStateIsSentOnlyWhenChanged_data()
    {
        QTest::addColumn<int>("chosen"); // -1: none chosen
        QTest::addColumn<bool>("sent");
        QTest::newRow("none chosen") << -1 << false;
        QTest::newRow("same as stored") << 0 << false;
        QTest::newRow("changed") << 2 << true;
    }
    void theBillingStateIsSentOnlyWhenChanged()
    {
        QFETCH(int, chosen);
        QFETCH(bool, sent);
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        // With -1 no event is sent at all, which is the case of a user who never touched the
        // setting.
        if (chosen >= 0)
            f->bloc->add(SetBillingStatus{chosen});
        f->bloc->add(EditJob{edited(4), f->shop, f->worker.lastName, false, false});
        QVERIFY(f->passesThrough(AddJobStatus::saved));
        QCOMPARE(f->jobs->updates.first().includeBillingStatus, sent);
        // The 2 is fixed here because only one row is sent, and it chooses 2.
        if (sent)
            QCOMPARE(f->jobs->updates.first().edited.billingStatus, 2);
        // The choice is dropped after the save whether or not it was sent, so it cannot slip into
        // the next one.
        QVERIFY(!f->bloc->state().billingStatus);
    }

    void aSavedJobsEchoOnTheTopicIsNoOutsideChange()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        // Holding the update back lets the job's own message arrive on the topic before the save
        // has its answer. Taken for someone else's edit, it would set remoteChange.
        f->jobs->script.stall(QStringLiteral("updateJob"));
        f->bloc->add(EditJob{edited(4), f->shop, f->worker.lastName, false, false});
        QVERIFY(QTest::qWaitFor([&] { return f->jobs->script.waitingCount() == 1; }));
        f->jobs->publish(edited(4));
        f->jobs->script.release();
        QVERIFY(f->passesThrough(AddJobStatus::saved));
        QVERIFY(!f->bloc->state().remoteChange);
    }

    // A save lasts until the saved job is loaded again: a second press meanwhile sends nothing.
    void aSecondSaveWhileOneRunsIsIgnored_data()
    {
        // The name of the call that is held back. In the second row the update is already through,
        // but the editor still counts as saving.
        QTest::addColumn<QString>("stalled");
        QTest::newRow("while saving") << QStringLiteral("updateJob");
        QTest::newRow("while the saved job is loaded again") << QStringLiteral("getJobByNumber");
    }
    void aSecondSaveWhileOneRunsIsIgnored()
    {
        QFETCH(QString, stalled);
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->jobs->script.stall(stalled);
        f->bloc->add(EditJob{edited(4), f->shop, f->worker.lastName, false, false});
        QVERIFY(QTest::qWaitFor([&] { return f->jobs->script.waitingCount() == 1; }));
        QVERIFY(f->bloc->saveUnderWay());
        // The second save is dropped and not queued: after everything has run there is still a
        // single update.
        f->bloc->add(EditJob{edited(4), f->shop, f->worker.lastName, false, false});
        f->jobs->script.resume(stalled);
        f->jobs->script.release();
        QVERIFY(f->passesThrough(AddJobStatus::saved));
        runUntilIdle();
        QCOMPARE(f->jobs->updates.size(), 1);
        // Once it ended, the next save runs.
        f->bloc->add(EditJob{edited(4), f->shop, f->worker.lastName, false, false});
        QVERIFY(QTest::qWaitFor([&] { return f->jobs->updates.size() == 2; }));
    }

    void aCodeFromThePadArrivesAfterASecondWithoutCancellingItself()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->bloc->signatures().add(RequestCode{f->shop, f->worker.lastName});
        // A code request leaves the status at loaded, unlike a signature request, so the test
        // waits for the request itself.
        QVERIFY(QTest::qWaitFor([&] { return f->bloc->state().jobToSign.has_value(); }));
        QCOMPARE(f->bloc->state().status, AddJobStatus::loaded);
        const JobToSign request = *f->bloc->state().jobToSign;
        QCOMPARE(request.requestType, SignatureType::codeRequest);
        QVERIFY(request.errors.isEmpty());
        QVERIFY(f->signatures->script.calls.contains(QStringLiteral("signature 1 jts-1")));

        // Withdrawing the answered request makes the backend publish its deletion on the open listener.
        f->signatures->script.stall(QStringLiteral("cancelRequest"));
        // Started before the answer, so that an error shown only for a moment is kept as well.
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        f->signatures->answer(addJobSaveAnswer(request, std::nullopt, QStringLiteral("2580")));
        QVERIFY(QTest::qWaitFor([&] { return f->signatures->script.waitingCount() == 1; }));
        // The fixture notes the pauses the editor asks for, and the last one must be the second
        // named in the test.
        QCOMPARE(f->waits->last(), std::chrono::milliseconds(1s));
        // A repeated answer and then the deletion that the withdrawal itself causes. In a request
        // still open, the same "delete" would be shown as refused by the customer.
        f->signatures->answer(addJobSaveAnswer(request, std::nullopt, QStringLiteral("2580")));
        f->signatures->answer(request, QStringLiteral("delete"));
        f->signatures->script.release();
        QVERIFY(f->settlesIn(AddJobStatus::gotCode));
        QCOMPARE(f->bloc->state().code, std::optional(QStringLiteral("2580")));
        runUntilIdle();
        // The final state would hide an error that gotCode replaced, so all recorded states are
        // gone through.
        for (const AddJobState &state : std::as_const(recorder.states))
            QVERIFY(state.status != AddJobStatus::error);
        // The repeated answer must not withdraw the request a second time.
        QCOMPARE(f->signatures->script.calls.count(QStringLiteral("cancelRequest jts-1 1 1")), 1);
        // The next copy drops the code again.
        f->bloc->add(LoadedJob{});
        QVERIFY(!f->bloc->state().code);
    }

    // The same "delete" as in the test before, but with no code given first, so here it is the
    // customer's refusal and has its own message.
    void aDeclinedCodeRequestSaysSo()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->bloc->signatures().add(RequestCode{f->shop, f->worker.lastName});
        QVERIFY(QTest::qWaitFor([&] { return f->bloc->state().jobToSign.has_value(); }));
        f->signatures->answer(*f->bloc->state().jobToSign, QStringLiteral("delete"));
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message, std::optional(QStringLiteral("Passwortangabe durch den Kunden abgelehnt")));
        QVERIFY(f->bloc->state().messageOverride);
    }

    void trackingDataWithoutSaveNotifiesTheCustomer()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        f->bloc->add(GotTrackingData{QStringLiteral("00340434"), QStringLiteral("DHL"), false});
        // The recorded states are searched because emailSuccess may be replaced before a look at
        // the current state would see it.
        QVERIFY(QTest::qWaitFor([&] {
            return std::any_of(recorder.states.begin(), recorder.states.end(),
                               [](const AddJobState &state) { return state.status == AddJobStatus::emailSuccess; });
        }));
        QCOMPARE(f->bloc->state().trackingNumber, std::optional(QStringLiteral("00340434")));
        QVERIFY(f->jobs->script.calls.contains(QStringLiteral("sendNotification 4711 status_changed")));
    }

    // A dialog asks for the save right after its last edit: the save waits for a device still being
    // loaded with its prices, and for no fixed time.
    void requestSaveAsksTheScreenOnceTheEditsAreIn_data()
    {
        QTest::addColumn<bool>("deviceUnderWay");
        QTest::newRow("nothing under way") << false;
        QTest::newRow("a device being loaded") << true;
    }
    void requestSaveAsksTheScreenOnceTheEditsAreIn()
    {
        QFETCH(bool, deviceUnderWay);
        f->open();
        const Device tablet = addJobDevice(QStringLiteral("t1"), QStringLiteral("Tablet"));
        f->devices->devices.insert(tablet.deviceId, tablet);
        // The device is known to be under way only once its call is waiting. Without that pause
        // the save request could come before the edit has begun, and the row would test nothing.
        if (deviceUnderWay) {
            f->devices->script.stall(QStringLiteral("getDeviceById"));
            f->bloc->add(ChangeData{.device = tablet});
            QVERIFY(QTest::qWaitFor([&] { return f->devices->script.waitingCount() == 1; }));
        }
        f->bloc->add(RequestSave{});
        if (deviceUnderWay) {
            // Even with all other work done, the screen must not be asked while the device is
            // missing.
            runUntilIdle();
            QVERIFY(f->bloc->state().status != AddJobStatus::requestSave);
            f->devices->script.resume(QStringLiteral("getDeviceById"));
            f->devices->script.release();
        }
        QVERIFY(f->settlesIn(AddJobStatus::requestSave));
        // By the time the screen is asked, the device is in the state, so the job it builds
        // includes it.
        QCOMPARE(f->bloc->state().device.has_value(), deviceUnderWay);
        // No pause was asked for, so the save waits for the edit to end and not for a guess at how
        // long that takes.
        QVERIFY(f->waits->isEmpty());
        f->bloc->add(RequestReturnCard{});
        QCOMPARE(f->bloc->state().status, AddJobStatus::awaitingCard);
    }

    // The editor closes in the turn the device it waited for arrives, so that the wait for the edits hears
    // two ends at once (the close and the edit). The wait is over after the first; the second must not
    // wake it again, nor is the save asked of a closed editor.
    void aSaveWaitingForEditsHearsAnEditAndTheCloseInOneTurn()
    {
        f->open();
        const Device tablet = addJobDevice(QStringLiteral("t1"), QStringLiteral("Tablet"));
        f->devices->devices.insert(tablet.deviceId, tablet);
        // Sets up the same wait as the test before: the device's call is held, and the save
        // request waits behind it.
        f->devices->script.stall(QStringLiteral("getDeviceById"));
        f->bloc->add(ChangeData{.device = tablet});
        QVERIFY(QTest::qWaitFor([&] { return f->devices->script.waitingCount() == 1; }));
        f->bloc->add(RequestSave{});
        runUntilIdle();
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        // In the state that shows the device, before the edit counts as ended.
        QObject::connect(f->bloc.get(), &BlocBase::stateChanged, f->bloc.get(), [&] {
            if (f->bloc->state().device)
                f->bloc->close();
        });
        f->devices->script.release();
        // The close is waited for, then the rest is run, so that a second wake-up would have its
        // chance to show.
        QVERIFY(QTest::qWaitFor([&] { return f->bloc->isClosed(); }));
        runUntilIdle();
        QVERIFY(std::none_of(recorder.states.cbegin(), recorder.states.cend(),
                             [](const AddJobState &state) { return state.status == AddJobStatus::requestSave; }));
    }

    // Two things are open at the end, a request on the pad and the subscription to the job, and
    // closing must end both.
    void closingWithdrawsTheOpenPadRequestAndEndsTheJobTopic()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        requestSignature();
        f->bloc->close();
        // Both calls are waited for, since the close itself does not have to finish them before it
        // returns.
        QVERIFY(QTest::qWaitFor(
            [&] { return f->signatures->script.calls.contains(QStringLiteral("cancelRequest jts-1 1 1")); }));
        QVERIFY(QTest::qWaitFor([&] { return f->jobs->script.calls.contains(QStringLiteral("cancelSubscription")); }));
        // Nothing answers a closed editor.
        f->signatures->answer(addJobSaveAnswer(f->signatures->createdRequests.first(), QStringLiteral("spät.png")));
        runUntilIdle();
        QVERIFY(f->jobs->created.isEmpty());
    }
};

MORVANTIS_GUILESS_TEST(AddJobSaveTest)
#include "add_job_save_test.moc"
