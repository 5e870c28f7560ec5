// The job editor's holder: preparing a new job, loading a saved one, the edit events and the live job
// topic, on in-memory repositories.

#include <QTest>

#include "add_job_fixture.h"
#include "api_repository/api_error.h"
#include "core/bloc/text_controller.h"
#include "core/local_cache.h"
#include "features/jobs/blocs/custom_field_controller.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace jobs;

using namespace std::chrono_literals;

namespace {

// Reduces recorded states to their statuses, in order, so that a whole sequence can be compared in
// one check and shows up readably when it differs.
QList<AddJobStatus> addJobLoadStatuses(const QList<AddJobState> &states)
{
    QList<AddJobStatus> result;
    for (const AddJobState &state : states)
        result << state.status;
    return result;
}

} // namespace

// Tests either call open() and add LoadData themselves, when the load is the subject, or use
// openLoaded() to start from a job that is already open. Besides the state they look at the fakes'
// recorded calls, which show what was asked for and, as important here, what was not.
class AddJobBlocTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> f;

private Q_SLOTS:
    void init()
    {
        // A customer left under "createdCustomer" by an earlier test would otherwise be found by
        // this test's load.
        cache().clear();
        f = std::make_unique<AddJobFixture>();
    }
    // Destroying the fixture closes the holder and lets its remaining work run out before the next
    // test starts.
    void cleanup() { f.reset(); }

    void aNewJobGetsFirstStatusMainProcessFirstFreePlaceCustomerAndWorker()
    {
        // This entry hands a freshly created customer to the editor. The load uses it up: the
        // check near the end finds it gone, so it cannot turn up in a later new job.
        cache().insert(QStringLiteral("createdCustomer"), QVariant::fromValue(f->customer));
        AddJobBloc &bloc = f->open();
        bloc.add(LoadData{std::nullopt, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        const AddJobState &state = bloc.state();
        QCOMPARE(state.statusElement->name, QStringLiteral("Angenommen"));
        QCOMPARE(state.process->name, QStringLiteral("Werkstatt"));
        QCOMPARE(state.storagePlace->name, QStringLiteral("A1"));
        QCOMPARE(state.customer, std::optional(f->customer));
        QCOMPARE(state.user, std::optional(f->worker));
        // Found by its type and not by its position: it is the fixture's one status of type
        // kvaAsked.
        QCOMPARE(state.kvaStatus->name, QStringLiteral("Kostenvoranschlag angelegt"));
        // A new job has neither a first status nor a job in the state. A loaded job has both, as
        // the test for loading by number shows.
        QVERIFY(!state.firstStatus);
        QVERIFY(!state.job);
        QVERIFY(
            f->places->script.calls.contains(QStringLiteral("queryStoragePlaces /free-storages?take=25&skip=0&all=")));
        QVERIFY(!cache().contains(QStringLiteral("createdCustomer")));
        // Estimates are looked up by job number, and an unsaved job has none, so no query may go
        // out.
        QVERIFY(f->kvas->script.calls.isEmpty());
    }

    // The column tells whether the statuses stay. With false they are removed; with true they stay
    // and the main process is removed instead.
    void aNewJobWithoutStatusOrMainProcessStopsInError_data()
    {
        QTest::addColumn<bool>("statuses");
        QTest::newRow("no status") << false;
        QTest::newRow("no main process") << true;
    }
    void aNewJobWithoutStatusOrMainProcessStopsInError()
    {
        QFETCH(bool, statuses);
        if (statuses)
            f->processes->mainProcess.reset();
        else
            f->statuses->statuses.clear();
        AddJobBloc &bloc = f->open();
        bloc.add(LoadData{std::nullopt, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        // Both rows expect this same message, so a missing main process is reported with the text
        // about the status as well.
        QCOMPARE(bloc.state().message, std::optional(QStringLiteral("Es konnte kein Status gefunden werden")));
        QVERIFY(bloc.state().messageOverride);
        QVERIFY(!bloc.state().statusElement);
        // The load stops before it looks for a free place, so a failed preparation leaves no
        // half-filled form behind.
        QVERIFY(f->places->script.calls.isEmpty());
    }

    void aNewJobWithoutFreePlaceHasNone()
    {
        // A failing query for free places counts as "no place": the load still ends in loaded,
        // with a status set and the storage place left empty.
        f->places->script.failWith(QStringLiteral("queryStoragePlaces"), UnknownError(502, QStringLiteral("Gateway")));
        AddJobBloc &bloc = f->open();
        bloc.add(LoadData{std::nullopt, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        QVERIFY(!bloc.state().storagePlace);
        QVERIFY(bloc.state().statusElement.has_value());
    }

    // Opened with just a number, the holder fetches the job, emits it, and then loads its
    // estimates as a second step with its own loading and loaded statuses.
    void aJobNumberLoadsTheJobThenItsEstimates()
    {
        Job job = f->storedJob(QStringLiteral("4711"));
        // "B2" is not among the fixture's places, so finding it in the state proves that the place
        // came from the job and not from a query for free ones.
        job.storage = addJobPlace(QStringLiteral("B2"));
        // storedJob() has already stored a copy without the place; storing the job again makes the
        // change visible to the load.
        f->jobs->jobs.insert(QStringLiteral("4711"), job);
        AddJobBloc &bloc = f->open(std::nullopt, QStringLiteral("4711"));
        // The recorder is attached before the event is added, otherwise the first loading state
        // would be missed.
        StateRecorder<AddJobBloc> recorder(bloc);
        bloc.add(LoadData{std::nullopt, true, false});
        // Waiting for both conditions matters: the query alone would end the wait while the
        // estimates are still loading, and the status alone does not show that they were asked
        // for.
        QVERIFY(QTest::qWaitFor(
            [&] { return !f->kvas->script.calls.isEmpty() && bloc.state().status == AddJobStatus::loaded; }));
        const QList<AddJobStatus> statuses = addJobLoadStatuses(recorder.states);
        QCOMPARE(statuses.first(), AddJobStatus::loading);
        const qsizetype initial = statuses.indexOf(AddJobStatus::initial);
        QVERIFY(initial > 0);
        // The expected run is loading, then initial with the job, then initial once more, then
        // loading and loaded for the estimates. indexOf() finds the first initial, so the part
        // after it has to be exactly these three.
        QCOMPARE(statuses.mid(initial + 1),
                 (QList<AddJobStatus>{AddJobStatus::initial, AddJobStatus::loading, AddJobStatus::loaded}));
        // Looks at the second of the two initial states: by then the question about an external
        // estimate is no longer raised.
        QVERIFY(!recorder.states[initial + 1].askForExternalKva);
        QCOMPARE(f->kvas->script.calls,
                 QStringList{QStringLiteral("queryKvas /kvas?take=25&skip=0&all=&job_number=4711")});
        // Nothing waits a fixed time: the page takes the loaded job's state as it is emitted.
        QVERIFY(f->waits->isEmpty());
        const AddJobState &state = bloc.state();
        QCOMPARE(state.job->jobNumber, QStringLiteral("4711"));
        QCOMPARE(state.statusElement->name, QStringLiteral("In Reparatur"));
        QCOMPARE(state.storagePlace->name, QStringLiteral("B2"));
        // The first status is the shop's "Angenommen" with index 0, kept apart from the job's own
        // status, "In Reparatur" with index 4.
        QCOMPARE(state.firstStatus->name, QStringLiteral("Angenommen"));
        QCOMPARE(state.serialNumberController->text(), QStringLiteral("SN-4711"));
        QCOMPARE(state.errors.size(), 1);
        // storedJob() sets no process, and still the main process is not asked for: that default
        // belongs to new jobs.
        QVERIFY(!f->processes->script.calls.contains(QStringLiteral("getMainProcess")));
    }

    void aJobThatCannotBeLoadedStaysInError()
    {
        // No job is stored under this number, so the fake answers that it was not found.
        AddJobBloc &bloc = f->open(std::nullopt, QStringLiteral("4711"));
        bloc.add(LoadData{std::nullopt, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        // Gives steps that might follow the error the chance to run, so that the next check shows
        // the status stays and is not merely passed through.
        runUntilIdle();
        QCOMPARE(bloc.state().status, AddJobStatus::error);
        QCOMPARE(bloc.state().message,
                 std::optional(QStringLiteral(
                     "Fehler beim Laden des Auftrags (Der Server hat den Eintrag nicht gefunden: Job not found)")));
        QVERIFY(bloc.state().messageOverride);
        // Never a new-job form that a save would turn into a second job.
        QVERIFY(!bloc.state().statusElement);
        QVERIFY(!bloc.state().process);
        QVERIFY(!f->processes->script.calls.contains(QStringLiteral("getMainProcess")));
    }

    // A stored job's device embedded without its price list is loaded with it, as a chosen device is; a
    // device embedded with its prices is taken as it is, and one whose prices cannot be loaded still
    // opens the job with the device it carries.
    void aStoredJobsDeviceComesWithItsPrices_data()
    {
        // The first two columns set the scene, whether the job's device has prices and whether the
        // catalogue knows it. The last two give the outcome: whether the device is asked for, and
        // whether the state's device ends up with prices.
        QTest::addColumn<bool>("embeddedPrices");
        QTest::addColumn<bool>("catalogueHasIt");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("priced");
        QTest::newRow("embedded without prices") << false << true << true << true;
        QTest::newRow("embedded with prices") << true << true << false << true;
        QTest::newRow("prices cannot be loaded") << false << false << true << false;
    }
    void aStoredJobsDeviceComesWithItsPrices()
    {
        QFETCH(bool, embeddedPrices);
        QFETCH(bool, catalogueHasIt);
        QFETCH(bool, asked);
        QFETCH(bool, priced);
        Job job = f->storedJob(QStringLiteral("4711"));
        // The catalogue's version is the job's device plus one price of 79.0, so the two differ in
        // nothing but the price list.
        Device catalogue = *job.device;
        ErrorPrice price;
        price.priceB2c = 79.0;
        catalogue.errorPrices = {price};
        if (embeddedPrices)
            job.device = catalogue;
        if (catalogueHasIt)
            f->devices->devices.insert(catalogue.deviceId, catalogue);
        f->jobs->jobs.insert(QStringLiteral("4711"), job);
        AddJobBloc &bloc = f->open(std::nullopt, QStringLiteral("4711"));
        bloc.add(LoadData{std::nullopt, true, false});
        QVERIFY(QTest::qWaitFor(
            [&] { return !f->kvas->script.calls.isEmpty() && bloc.state().status == AddJobStatus::loaded; }));
        QCOMPARE(f->devices->script.calls.contains(QStringLiteral("getDeviceById d1")), asked);
        // With prices expected, the state holds the catalogue's version; in the last row it keeps
        // the device embedded in the job.
        QCOMPARE(bloc.state().device, std::optional(priced ? catalogue : *job.device));
        // The loaded prices go into the state's device and leave the job as it was stored. In the
        // first row the two therefore differ.
        QCOMPARE(bloc.state().job, std::optional(job));
    }

    // `saved` has an effect only together with `reload`: both give saved, reload alone gives
    // initial, and without reload the load ends in loaded whatever `saved` says.
    void theStatusOfALoadFollowsReloadAndSaved_data()
    {
        QTest::addColumn<bool>("reload");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<AddJobStatus>("expected");
        QTest::newRow("reload") << true << false << AddJobStatus::initial;
        QTest::newRow("reload after save") << true << true << AddJobStatus::saved;
        QTest::newRow("neither") << false << false << AddJobStatus::loaded;
        QTest::newRow("saved without reload") << false << true << AddJobStatus::loaded;
    }
    void theStatusOfALoadFollowsReloadAndSaved()
    {
        QFETCH(bool, reload);
        QFETCH(bool, saved);
        QFETCH(AddJobStatus, expected);
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        // Attached after the job is open, so it records the states of the second load and none of
        // the first.
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        f->bloc->add(LoadData{std::nullopt, reload, saved});
        // openLoaded() caused the first estimates query and this load causes the second. Once
        // there are two and the status is loaded, the load has run through to its end.
        QVERIFY(QTest::qWaitFor(
            [&] { return f->kvas->script.calls.size() == 2 && f->bloc->state().status == AddJobStatus::loaded; }));
        // initial and saved are passed on the way to the final loaded, so the expected status is
        // looked up in the recording and not in the current state.
        QVERIFY(addJobLoadStatuses(recorder.states).contains(expected));
    }

    void aMaintenanceContractFillsSerialDeviceAndCustomer()
    {
        Maintenance contract;
        contract.serialNumber = QStringLiteral("IMEI-3535");
        contract.device = addJobDevice(QStringLiteral("d7"), QStringLiteral("Tablet"));
        contract.customer = Customer();
        contract.customer->customerNumber = QStringLiteral("K-77");
        // open() passes customer K-1; the load has to replace it with the contract's K-77.
        AddJobBloc &bloc = f->open();
        bloc.add(LoadData{contract, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        QCOMPARE(bloc.state().serialNumberController->text(), QStringLiteral("IMEI-3535"));
        // The device d7 is not known to the devices fake, and the state ends with the device just
        // as the contract gives it.
        QCOMPARE(bloc.state().device, contract.device);
        QCOMPARE(bloc.state().customer->customerNumber, QStringLiteral("K-77"));
        QCOMPARE(bloc.state().maintenance, std::optional(contract));
    }

    // Two loads overlap: the older is held back in the middle, the newer overtakes it and
    // finishes, and then the older is let go. Its late result must not replace the newer one.
    void ofOverlappingLoadsTheNewestWins()
    {
        const Job older = f->storedJob(QStringLiteral("4711"));
        QVERIFY(f->openLoaded(older));
        f->statuses->script.stall(QStringLiteral("getKVAStauts"));
        f->bloc->add(LoadData{std::nullopt, false, false});
        QVERIFY(QTest::qWaitFor([&] { return f->statuses->script.waitingCount() == 1; }));
        // Lets later calls through while the one already waiting stays held; otherwise the newer
        // load would get stuck at the same place.
        f->statuses->script.resume(QStringLiteral("getKVAStauts"));
        Job newer = older;
        newer.serialNumber = QStringLiteral("SN-neu");
        f->jobs->jobs.insert(QStringLiteral("4711"), newer);
        f->bloc->add(LoadData{std::nullopt, false, false});
        // One query came from openLoaded() and the second comes from the newer load, so the older
        // load has not reached its estimates yet.
        QVERIFY(QTest::qWaitFor([&] { return f->kvas->script.calls.size() == 2; }));
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        // The old version is put back before the release. If the older load went on to fetch the
        // job, it would bring back SN-4711 and the check on the serial number would fail.
        f->jobs->jobs.insert(QStringLiteral("4711"), older);
        f->statuses->script.release(QStringLiteral("getKVAStauts"));
        runUntilIdle();
        QCOMPARE(f->bloc->state().job->serialNumber, QStringLiteral("SN-neu"));
        // Still two: the overtaken load stops without asking for estimates.
        QCOMPARE(f->kvas->script.calls.size(), 2);
    }

    // Covers text, money and switch values, plus two fields that must not get an input: a purchase
    // field, and one that the job has a value for but the shop no longer lists.
    void storedExtraFieldsFillTheirInputs()
    {
        ExtraField colour;
        colour.extraFieldId = QStringLiteral("f1");
        colour.domain = QStringLiteral("job");
        colour.fieldName = QStringLiteral("Farbe");
        ExtraField value;
        value.extraFieldId = QStringLiteral("f2");
        value.domain = QStringLiteral("job");
        value.category = ExtraFieldCategory::money;
        ExtraField sealed;
        sealed.extraFieldId = QStringLiteral("f3");
        sealed.domain = QStringLiteral("job");
        sealed.category = ExtraFieldCategory::toggle;
        ExtraField gone;
        gone.extraFieldId = QStringLiteral("f4");
        gone.domain = QStringLiteral("job");
        // A purchase field of the shop gets no input in the job editor.
        ExtraField purchase;
        purchase.extraFieldId = QStringLiteral("f5");
        purchase.domain = QStringLiteral("bought_device");
        // The inputs follow this order with the purchase field left out, so colour, value and
        // sealed are found at 0, 1 and 2.
        f->shop.extraFields = {colour, purchase, value, sealed};
        Job job = f->storedJob(QStringLiteral("4711"));
        job.jobExtraFields = {ExtraFieldValue{colour, QStringLiteral("blau")}, ExtraFieldValue{value, 12.5},
                              ExtraFieldValue{sealed, QStringLiteral("ja")}, ExtraFieldValue{gone, true}};
        f->jobs->jobs.insert(QStringLiteral("4711"), job);
        QVERIFY(f->openLoaded(job));
        const QList<ExtraFieldControllers::Entry> &entries = f->bloc->state().extraFieldControllers->entries();
        // The shop lists four fields, one of them for purchases, which leaves three. The stored
        // value for f4 adds none, because the shop does not list that field.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].input.controller->text(), QStringLiteral("blau"));
        // The text uses the decimal comma while the value behind it stays the number 12.5.
        QCOMPARE(entries[1].input.controller->text(), QStringLiteral("12,5"));
        QCOMPARE(std::get<double>(*entries[1].input.value), 12.5);
        // A switch whose stored value is no bool is off.
        QCOMPARE(std::get<bool>(*entries[2].input.value), false);
    }

    // A change can leave a field out, clear it or give it a value. Left out means untouched, which
    // is why clearing needs its own marker, `cleared`.
    void changeDataSetsOnlyWhatItGives_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("only the PIN") << 0;
        QTest::newRow("customer cleared") << 1;
        QTest::newRow("order items not given keep") << 2;
        QTest::newRow("device cleared without loading") << 3;
    }
    void changeDataSetsOnlyWhatItGives()
    {
        QFETCH(int, kind);
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        OrderItem item;
        item.itemName = QStringLiteral("Display");
        // Gives the state order items first, so that the row changing just the sum can show they
        // are kept.
        f->bloc->add(ChangeData{.orderItems = QList<OrderItem>{item}});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        const AddJobState before = f->bloc->state();
        // The expectation is a copy of the whole state with one field altered. Comparing whole
        // states also catches a change to a field that the event did not mention.
        AddJobState expected = before;
        ChangeData change;
        if (kind == 0) {
            change.pin = qint64(987654);
            expected.pin = 987654;
        } else if (kind == 1) {
            change.customer = cleared;
            expected.customer.reset();
        } else if (kind == 2) {
            change.jobSum = 49.0;
            expected.jobSum = 49.0;
        } else {
            // Clearing a device takes no request, unlike choosing one, for which the prices are
            // loaded first.
            change.device = cleared;
            expected.device.reset();
        }
        // Opening the job asked for its device's prices; the change asks for nothing.
        const QStringList deviceCalls = f->devices->script.calls;
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        f->bloc->add(change);
        QVERIFY(QTest::qWaitFor([&] { return f->bloc->state() == expected; }));
        // One state for one change: no loading state in between that would make the form flicker
        // or lock.
        QCOMPARE(recorder.states.size(), 1);
        QCOMPARE(f->devices->script.calls, deviceCalls);
    }

    void aDeviceTheStoragePlaceDoesNotAllowMovesToAFreePlaceOfItsGroup_data()
    {
        QTest::addColumn<bool>("freeTabletPlace");
        QTest::newRow("free place of the group") << true;
        QTest::newRow("none free") << false;
    }
    void aDeviceTheStoragePlaceDoesNotAllowMovesToAFreePlaceOfItsGroup()
    {
        QFETCH(bool, freeTabletPlace);
        // The tablet place T1 is the last in the fixture's list; without it only A1 is left, which
        // allows "Handy" alone.
        if (!freeTabletPlace)
            f->places->places.removeLast();
        const Device tablet = addJobDevice(QStringLiteral("t1"), QStringLiteral("Tablet"));
        // The event carries the device without prices and the catalogue has it with one entry, so
        // reaching `priced` shows that the holder fetched it.
        Device priced = tablet;
        priced.errorPrices = {ErrorPrice()};
        f->devices->devices.insert(QStringLiteral("t1"), priced);
        AddJobBloc &bloc = f->open();
        bloc.add(LoadData{std::nullopt, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        QCOMPARE(bloc.state().storagePlace->name, QStringLiteral("A1"));
        bloc.add(ChangeData{.device = tablet});
        QVERIFY(QTest::qWaitFor([&] { return bloc.state().device == priced; }));
        // The query has the same form as the one for a new job, narrowed by the device's group.
        QVERIFY(f->places->script.calls.contains(
            QStringLiteral("queryStoragePlaces /free-storages?take=25&skip=0&all=&group=Tablet")));
        if (freeTabletPlace)
            QCOMPARE(bloc.state().storagePlace->name, QStringLiteral("T1"));
        else
            QVERIFY(!bloc.state().storagePlace);
    }

    void aDeviceWhosePricesCannotBeLoadedChangesNothing()
    {
        AddJobBloc &bloc = f->open();
        bloc.add(LoadData{std::nullopt, true, false});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        // The device is unknown to the fake, so its prices cannot be loaded. The PIN travels in
        // the same event to show that a change is taken as a whole or not at all.
        bloc.add(ChangeData{.device = addJobDevice(QStringLiteral("x"), QStringLiteral("Handy")), .pin = qint64(1)});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(bloc.state().message,
                 std::optional(QStringLiteral("Der Server hat den Eintrag nicht gefunden: Device not found")));
        // Unlike a failed load, which sets this flag, a failed change leaves it off.
        QVERIFY(!bloc.state().messageOverride);
        QVERIFY(!bloc.state().device);
        QVERIFY(!bloc.state().pin);
    }

    // Adding an error that is already in the list removes it, so one event serves as a switch. The
    // state is checked right after add(), without a wait, so these events have to take effect
    // before add() returns.
    void anErrorIsAddedOrRemovedByItsTrimmedName()
    {
        AddJobBloc &bloc = f->open();
        bloc.add(AddErrorToList{addJobError(QStringLiteral("Display"))});
        bloc.add(AddErrorToList{addJobError(QStringLiteral("Akku"))});
        bloc.add(AddErrorToList{addJobError(QStringLiteral("Akku"))});
        // Display goes in, Akku goes in, and the second Akku takes the first out again, which
        // leaves Display.
        QCOMPARE(bloc.state().errors, QList<Error>{addJobError(QStringLiteral("Display"))});
        bloc.add(AddErrorToList{addJobError(QStringLiteral("Akku"))});
        // The spaces are trimmed before comparing, so " Akku " matches the "Akku" just added and
        // removes it.
        bloc.add(AddErrorToList{addJobError(QStringLiteral(" Akku "))});
        QCOMPARE(bloc.state().errors, QList<Error>{addJobError(QStringLiteral("Display"))});
        QCOMPARE(bloc.state().status, AddJobStatus::loaded);
    }

    // Neither event needs a loaded job: the values go into the state unchanged, and the status is
    // loaded afterwards.
    void checklistAndBillingStateAreTakenAsGiven()
    {
        AddJobBloc &bloc = f->open();
        const QList<JobChecklist> answers{JobChecklist{QString(), QStringLiteral("Display"), QString(), 1, 2}};
        bloc.add(EditChecklist{answers});
        bloc.add(SetBillingStatus{2});
        QCOMPARE(bloc.state().checklistItems, answers);
        QCOMPARE(bloc.state().billingStatus, std::optional(2));
        QCOMPARE(bloc.state().status, AddJobStatus::loaded);
    }

    void theJobTopicReloadsOnlyTheOpenJob()
    {
        const Job job = f->storedJob(QStringLiteral("4711"));
        QVERIFY(f->openLoaded(job));
        // Opening the job has already fetched it. Clearing the list means that a call found later
        // was caused by a topic message.
        f->jobs->script.calls.clear();
        Job other = job;
        other.jobNumber = QStringLiteral("4712");
        f->jobs->publish(other);
        // Nothing is expected to happen for job 4712, so there is no condition to wait for;
        // running the loop empty gives an unwanted reload time to show itself.
        runUntilIdle();
        QVERIFY(f->jobs->script.calls.isEmpty());

        f->jobs->publish(job);
        QVERIFY(QTest::qWaitFor([&] { return f->jobs->script.calls.contains(QStringLiteral("getJobByNumber 4711")); }));
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
    }

    // A reload would overwrite what the user has typed, so with unsaved changes the holder just
    // raises remoteChange and waits for an answer.
    void withUnsavedChangesATopicMessageAsksBeforeReloading()
    {
        const Job job = f->storedJob(QStringLiteral("4711"));
        QVERIFY(f->openLoaded(job));
        // Clearing the customer is the unsaved edit, and one that a reload would visibly undo.
        f->bloc->add(ChangeData{.customer = cleared});
        QVERIFY(QTest::qWaitFor([&] { return !f->bloc->state().customer; }));
        f->jobs->script.calls.clear();
        f->jobs->publish(job);
        QVERIFY(QTest::qWaitFor([&] { return f->bloc->state().remoteChange; }));
        runUntilIdle();
        QVERIFY(f->jobs->script.calls.isEmpty());
        QVERIFY(!f->bloc->state().customer);
        // The user agrees: the reload takes the backend's version and the question is answered.
        f->bloc->add(LoadData{std::nullopt, true, false});
        QVERIFY(QTest::qWaitFor([&] { return !f->bloc->state().remoteChange; }));
        // The customer is back, so the edit was given up in favour of the stored job.
        QCOMPARE(f->bloc->state().customer, job.customer);
    }

    void theSerialNumberFieldCountsAsAnEdit()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        QVERIFY(!f->bloc->hasUnsavedChanges());
        // The text goes straight into the controller without an event, as typing does.
        // hasUnsavedChanges() therefore has to take the controller's text into account and not
        // just changes made by events.
        f->bloc->state().serialNumberController->setText(QStringLiteral("SN-getippt"));
        QVERIFY(f->bloc->hasUnsavedChanges());
    }
};

MORVANTIS_GUILESS_TEST(AddJobBlocTest)
#include "add_job_bloc_test.moc"
