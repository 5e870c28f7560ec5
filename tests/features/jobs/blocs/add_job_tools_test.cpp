// The job editor's other events: history entries, mails, documents, copying and deleting the job,
// invoices, cost-estimate choices; on in-memory repositories.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "add_job_fixture.h"
#include "api_repository/api_error.h"
#include "core/bloc/text_controller.h"
#include "core/local_cache.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace jobs;

using namespace std::chrono_literals;

namespace {

JobHistory addJobToolsEntry(const QString &message, const QDateTime &date)
{
    JobHistory entry = JobHistory::empty();
    entry.message = message;
    entry.date = date;
    return entry;
}

bool addJobToolsPassedThrough(const QList<AddJobState> &states, AddJobStatus status)
{
    return std::any_of(states.begin(), states.end(),
                       [status](const AddJobState &state) { return state.status == status; });
}

KvaGroups addJobToolsGroups()
{
    return {{KvaPosition(QStringLiteral("a1"), 0, QStringLiteral("Original"), 99, {}, false),
             KvaPosition(QStringLiteral("a2"), 1, QStringLiteral("Nachbau"), 59, {}, false)},
            {KvaPosition(QStringLiteral("b1"), 0, QStringLiteral("Folie"), 9, {}, true),
             KvaPosition(QStringLiteral("b2"), 1, QStringLiteral("Panzerglas"), 19, {}, false)}};
}

} // namespace

class AddJobToolsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> f;
    QTemporaryDir m_folder;

    QString pdfFile(const QByteArray &content = QByteArray("%PDF-1.4\n%%EOF\n"))
    {
        const QString path = m_folder.filePath(QStringLiteral("auftrag.pdf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the test document");
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        f = std::make_unique<AddJobFixture>();
        f->jobs->documentPath = pdfFile();
        f->kvas->documentPath = f->jobs->documentPath;
    }
    void cleanup() { f.reset(); }

    void historyEntriesStayNewestFirst()
    {
        AddJobBloc &bloc = f->open();
        QSignalSpy focus(&bloc, &AddJobBloc::historyFocusRequested);
        bloc.add(ToggleHistory{});
        QVERIFY(!bloc.state().showHistory);
        const QDateTime now = QDateTime::currentDateTime();
        bloc.add(AddHistory{addJobToolsEntry(QStringLiteral("älter"), now.addDays(-2))});
        bloc.add(AddHistory{addJobToolsEntry(QStringLiteral("jetzt"), now)});
        bloc.add(AddHistory{addJobToolsEntry(QStringLiteral("gestern"), now.addDays(-1))});
        QStringList order;
        for (const JobHistory &entry : bloc.state().jobHistory)
            order << entry.message;
        QCOMPARE(order, (QStringList{QStringLiteral("jetzt"), QStringLiteral("gestern"), QStringLiteral("älter")}));
        QVERIFY(bloc.state().showHistory);
        QCOMPARE(focus.size(), 3);
        QCOMPARE(focus.last().first().toInt(), 0);

        bloc.add(EditHistory{addJobToolsEntry(QStringLiteral("korrigiert"), now), 0});
        QCOMPARE(bloc.state().jobHistory.first().message, QStringLiteral("korrigiert"));
        bloc.add(RemoveHistory{7});
        QCOMPARE(bloc.state().jobHistory.size(), 3);
        bloc.add(RemoveHistory{0});
        bloc.add(RemoveHistory{0});
        bloc.add(RemoveHistory{0});
        QVERIFY(bloc.state().jobHistory.isEmpty());
        QCOMPARE(bloc.state().status, AddJobStatus::loaded);
    }

    void theStatusMailSaysCreatedWhileTheJobIsInItsFirstStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("call");
        QTest::newRow("first status") << 0 << QStringLiteral("sendNotification 4711 job_created");
        QTest::newRow("later status") << 4 << QStringLiteral("sendNotification 4711 status_changed");
    }
    void theStatusMailSaysCreatedWhileTheJobIsInItsFirstStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, call);
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"), status)));
        f->jobs->script.calls.clear();
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        f->bloc->add(NotifyCustomer{f->shop, f->worker.lastName});
        QVERIFY(QTest::qWaitFor([&] { return f->jobs->script.calls.contains(QStringLiteral("getJobByNumber 4711")); }));
        QCOMPARE(f->jobs->script.calls.first(), call);
        QVERIFY(f->waits->isEmpty());
        QCOMPARE(recorder.states[0].status, AddJobStatus::loading);
        QCOMPARE(recorder.states[1].status, AddJobStatus::emailSuccess);
    }

    void aMailThatFailsSaysSo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("messageOverride");
        QTest::newRow("status mail") << 0
                                     << QStringLiteral("Fehler beim Versenden der Benachrichtigung "
                                                       "Der Server meldet einen Fehler (Status 502): SMTP")
                                     << true;
        QTest::newRow("history mail") << 1 << QStringLiteral("Der Server meldet einen Fehler (Status 502): SMTP")
                                      << false;
        QTest::newRow("code request mail")
            << 2 << QStringLiteral("Der Server meldet einen Fehler (Status 502): SMTP") << false;
    }
    void aMailThatFailsSaysSo()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, messageOverride);
        const UnknownError failure(502, QStringLiteral("SMTP"));
        f->jobs->script.failWith(QStringLiteral("sendNotification"), failure);
        f->jobs->script.failWith(QStringLiteral("sendJobHistoryNotification"), failure);
        f->jobs->script.failWith(QStringLiteral("sendCodeRequestNotification"), failure);
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        if (kind == 0)
            f->bloc->add(NotifyCustomer{});
        else if (kind == 1)
            f->bloc->add(SendJobHistoryNotification{JobHistory::empty()});
        else
            f->bloc->add(SendCodeRequest{});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message, std::optional(message));
        QCOMPARE(f->bloc->state().messageOverride, messageOverride);
    }

    // Rows: the event (as a number), the request expected, whether the document is printed.
    void documentsAreFetchedThenOpenedOrPrinted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("printed");
        QTest::newRow("job sheet with letterhead") << 0 << QStringLiteral("getJobPdf 4711 1") << false;
        QTest::newRow("history") << 1 << QStringLiteral("getJobHistoryPdf 4711 0") << false;
        QTest::newRow("label") << 2 << QStringLiteral("getJobLabelPdf 4711") << true;
        QTest::newRow("combined label") << 3 << QStringLiteral("getCombinedLabelPdf 4711") << true;
        QTest::newRow("estimate") << 4 << QStringLiteral("getKvaPdf kva-1 1") << false;
        QTest::newRow("delivery note") << 5 << QStringLiteral("getDeliveryNotePdf dn-1") << false;
    }
    void documentsAreFetchedThenOpenedOrPrinted()
    {
        QFETCH(int, kind);
        QFETCH(QString, call);
        QFETCH(bool, printed);
        Job job = f->storedJob(QStringLiteral("4711"));
        DeliveryNote note;
        note.deliveryNoteId = QStringLiteral("dn-1");
        job.deliveryNotes = {note};
        f->jobs->jobs.insert(job.jobNumber, job);
        QVERIFY(f->openLoaded(job));
        KvaData estimate;
        estimate.kvaId = QStringLiteral("kva-1");
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        switch (kind) {
        case 0:
            f->bloc->papers().add(GenerateJobPdf{true});
            break;
        case 1:
            f->bloc->papers().add(GenerateHistoryPdf{false});
            break;
        case 2:
            f->bloc->papers().add(GenerateJobLabels{false});
            break;
        case 3:
            f->bloc->papers().add(GenerateJobLabels{true});
            break;
        case 4:
            f->bloc->papers().add(GenerateKvaPdf{Kva(estimate), true});
            break;
        default:
            f->bloc->papers().add(GenerateDeliveryNotePdf{});
            break;
        }
        QVERIFY(QTest::qWaitFor([&] { return recorder.states.size() == 2; }));
        QCOMPARE(recorder.states[0].status, AddJobStatus::loading);
        QCOMPARE(recorder.states[1].status, AddJobStatus::loaded);
        QVERIFY(f->jobs->script.calls.contains(call) || f->kvas->script.calls.contains(call));
        QCOMPARE(f->printer->printed.size(), printed ? 1 : 0);
        QCOMPARE(f->opener->opened.size(), printed ? 0 : 1);
    }

    void documentsWithoutTheirRecordFetchNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("job sheet of a new job") << 0;
        QTest::newRow("labels of a new job") << 1;
        QTest::newRow("estimate without id") << 2;
        QTest::newRow("no delivery note") << 3;
    }
    void documentsWithoutTheirRecordFetchNothing()
    {
        QFETCH(int, kind);
        AddJobBloc &bloc = f->open();
        StateRecorder<AddJobBloc> recorder(bloc);
        if (kind == 0)
            bloc.papers().add(GenerateJobPdf{false});
        else if (kind == 1)
            bloc.papers().add(GenerateJobLabels{true});
        else if (kind == 2)
            bloc.papers().add(GenerateKvaPdf{Kva(), false});
        else
            bloc.papers().add(GenerateDeliveryNotePdf{});
        QVERIFY(QTest::qWaitFor([&] { return recorder.states.size() == 2; }));
        QCOMPARE(recorder.states[1].status, AddJobStatus::loaded);
        QVERIFY(f->jobs->script.calls.isEmpty());
        QVERIFY(f->kvas->script.calls.isEmpty());
    }

    void aDocumentThatFailsOrIsNoPdfIsNeverOpened_data()
    {
        QTest::addColumn<bool>("fetchFails");
        QTest::newRow("fetch fails") << true;
        QTest::newRow("no PDF") << false;
    }
    void aDocumentThatFailsOrIsNoPdfIsNeverOpened()
    {
        QFETCH(bool, fetchFails);
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        if (fetchFails)
            f->jobs->script.failWith(QStringLiteral("getJobPdf"), NotFoundError(QStringLiteral("no template")));
        else
            f->jobs->documentPath = pdfFile("<html>Fehler</html>");
        f->bloc->papers().add(GenerateJobPdf{false});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QVERIFY(f->bloc->state().message->startsWith(QStringLiteral("Fehler beim Erstellen der PDF (")));
        QVERIFY(f->bloc->state().messageOverride);
        if (fetchFails)
            QCOMPARE(f->bloc->state().message,
                     std::optional(QStringLiteral(
                         "Fehler beim Erstellen der PDF (Der Server hat den Eintrag nicht gefunden: no template)")));
        QVERIFY(f->opener->opened.isEmpty());
    }

    void aDeliveryNoteAddedInTheEditorIsPrintedOnceSaved()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->bloc->add(ChangeData{.deliveryNote = DeliveryNote()});
        Job saved = *f->bloc->state().job;
        DeliveryNote stored;
        stored.deliveryNoteId = QStringLiteral("dn-9");
        saved.deliveryNotes = {stored};
        f->jobs->jobs.insert(saved.jobNumber, saved);
        f->bloc->add(LoadData{std::nullopt, true, true});
        QVERIFY(
            QTest::qWaitFor([&] { return f->jobs->script.calls.contains(QStringLiteral("getDeliveryNotePdf dn-9")); }));
        QVERIFY(QTest::qWaitFor([&] { return f->opener->opened.size() == 1; }));
    }

    void aCopyIsANewJobWithTheOriginalsCustomerAndDevice()
    {
        Job job = f->storedJob(QStringLiteral("4711"));
        job.loaner = Loaner();
        job.condition = Condition();
        job.externalAccessPin = 123456;
        job.history = {JobHistory::empty()};
        job.orderItems = {OrderItem()};
        job.individualParts = QList<IndividualPart>{IndividualPart()};
        job.downPaymentDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        job.downPaymentSum = 50;
        job.deliveryNotes = {DeliveryNote()};
        job.deliveryNotes[0].deliveryNoteId = QStringLiteral("dn-1");
        job.jobSum = 129;
        f->jobs->jobs.insert(job.jobNumber, job);
        f->places->places << addJobPlace(QStringLiteral("A2"), {QStringLiteral("Handy")});
        QVERIFY(f->openLoaded(job));
        f->opener->opened.clear();
        f->bloc->add(ChangeData{.kvaData = Kva()});
        StateRecorder<AddJobBloc> recorder(*f->bloc);
        f->bloc->add(CopyJob{});
        QVERIFY(f->settlesIn(AddJobStatus::loaded));
        QVERIFY(f->waits->isEmpty());
        QVERIFY(f->places->script.calls.contains(
            QStringLiteral("queryStoragePlaces /free-storages?take=25&skip=0&all=&group=Handy")));
        QVERIFY(addJobToolsPassedThrough(recorder.states, AddJobStatus::copy));
        const AddJobState &copy = f->bloc->state();
        QVERIFY(!copy.job);
        QCOMPARE(copy.referencedJob->jobNumber, QStringLiteral("4711"));
        QCOMPARE(copy.statusElement->name, QStringLiteral("Angenommen"));
        QCOMPARE(copy.storagePlace->name, QStringLiteral("A1"));
        QVERIFY(!copy.loaner && !copy.condition && !copy.kvaData && !copy.billingStatus);
        QVERIFY(copy.errors.isEmpty() && copy.jobHistory.isEmpty());
        QCOMPARE(copy.customer, job.customer);
        QCOMPARE(copy.device, job.device);
        QCOMPARE(copy.jobSum, std::optional(129.0));
        QCOMPARE(copy.serialNumberController->text(), QStringLiteral("SN-4711"));
        // What belongs to the original's money, parts, orders and papers stays with it.
        QVERIFY(!copy.pin);
        QVERIFY(copy.orderItems.isEmpty() && copy.individualParts.isEmpty());
        QVERIFY(!copy.deliveryNote);
        QVERIFY(!copy.downPaymentDate && !copy.downPaymentSum && !copy.downPaymentReceipt);
    }

    void aSavedCopyReloadsAsItselfNotAsTheOriginal()
    {
        const Job original = f->storedJob(QStringLiteral("4711"));
        f->open(std::nullopt, QStringLiteral("4711"));
        f->bloc->add(LoadData{std::nullopt, true, false});
        QVERIFY(QTest::qWaitFor(
            [&] { return !f->kvas->script.calls.isEmpty() && f->bloc->state().status == AddJobStatus::loaded; }));
        f->bloc->add(CopyJob{});
        QVERIFY(QTest::qWaitFor([&] {
            return f->bloc->state().referencedJob.has_value() && f->bloc->state().status == AddJobStatus::loaded;
        }));
        Job copy = original;
        copy.jobNumber.clear();
        f->bloc->add(AddJob{copy, f->customer, f->shop, f->worker.lastName});
        QVERIFY(f->settlesIn(AddJobStatus::created));
        f->jobs->script.calls.clear();
        f->bloc->add(LoadData{std::nullopt, true, true});
        QVERIFY(f->passesThrough(AddJobStatus::saved));
        QCOMPARE(f->jobs->script.calls.first(), QStringLiteral("getJobByNumber 1001"));
        QCOMPARE(f->bloc->state().job->jobNumber, QStringLiteral("1001"));
    }

    void aCopyWithoutFreePlaceOfItsGroupHasNone()
    {
        f->places->places = {addJobPlace(QStringLiteral("T1"), {QStringLiteral("Tablet")})};
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->bloc->add(CopyJob{});
        QVERIFY(QTest::qWaitFor([&] {
            return f->bloc->state().referencedJob.has_value() && f->bloc->state().status == AddJobStatus::loaded;
        }));
        QVERIFY(!f->bloc->state().storagePlace);
    }

    void aCopyWithoutFirstStatusFails()
    {
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->statuses->script.failWith(QStringLiteral("getFirstStatus"), UnknownError(503, QStringLiteral("down")));
        f->bloc->add(CopyJob{});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message,
                 std::optional(QStringLiteral("Beim Kopieren des Auftrags ist ein Fehler aufgetreten "
                                              "(Der Server meldet einen Fehler (Status 503): down)")));
        QCOMPARE(f->bloc->state().job->jobNumber, QStringLiteral("4711"));
    }

    void deletingReportsTheBackendsAnswer_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused") << true;
    }
    void deletingReportsTheBackendsAnswer()
    {
        QFETCH(bool, fails);
        if (fails)
            f->jobs->script.failWith(QStringLiteral("deleteJob"), ForbiddenError(QStringLiteral("job.delete")));
        const Job job = f->storedJob(QStringLiteral("4711"));
        QVERIFY(f->openLoaded(job));
        f->bloc->add(DeleteJob{job});
        QVERIFY(f->settlesIn(fails ? AddJobStatus::error : AddJobStatus::deleted));
        QVERIFY(f->jobs->script.calls.contains(QStringLiteral("deleteJob 4711")));
        if (fails)
            QCOMPARE(f->bloc->state().message,
                     std::optional(QStringLiteral("Ihnen fehlt die Berechtigung dafür: job.delete")));
    }

    // Rows: invoices already written, the down payment (none, by hand, at the till in cash and card).
    void invoicesOfTheJobOrANewOnesLines_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("downPayment");
        QTest::addColumn<QStringList>("methods");
        QTest::newRow("existing invoices") << true << 0 << QStringList();
        QTest::newRow("no down payment") << false << 0 << QStringList();
        QTest::newRow("down payment by hand") << false << 1 << QStringList{QStringLiteral("Anzahlung")};
        QTest::newRow("down payment at the till")
            << false << 2 << QStringList{QStringLiteral("Bar"), QStringLiteral("Karte")};
    }
    void invoicesOfTheJobOrANewOnesLines()
    {
        QFETCH(bool, existing);
        QFETCH(int, downPayment);
        QFETCH(QStringList, methods);
        Job job = f->storedJob(QStringLiteral("4711"));
        if (downPayment > 0) {
            job.downPaymentDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
            job.downPaymentSum = 50;
        }
        if (downPayment == 2) {
            ReceiptData receipt;
            receipt.receiptNumber = QStringLiteral("B-77");
            receipt.timeStart = QDateTime(QDate(2026, 12, 1), QTime(9, 5));
            ReceiptPaymentData cash;
            cash.paymentType = ReceiptPayment::cash;
            cash.amount = 20;
            ReceiptPaymentData card;
            card.paymentType = ReceiptPayment::nonCash;
            card.amount = 30;
            receipt.payments = {ReceiptPayment(cash), ReceiptPayment(card)};
            job.downPaymentReceipt = Receipt(receipt);
        }
        f->jobs->jobs.insert(job.jobNumber, job);
        if (existing)
            f->invoices->invoices = {Invoice()};
        QVERIFY(f->openLoaded(job));
        f->bloc->add(LoadInvoices{false, QString(), Tax{19, QString()}, f->customer});
        QVERIFY(f->settlesIn(AddJobStatus::showInvoiceDialog));
        QCOMPARE(f->invoices->script.calls, QStringList{QStringLiteral("queryInvoices  4711 0")});
        const AddJobState &state = f->bloc->state();
        QCOMPARE(state.invoices->size(), existing ? 1 : 0);
        QCOMPARE(state.positions.has_value(), !existing);
        if (!existing)
            QCOMPARE(state.positions->size(), 1);
        QCOMPARE(state.invoiceCustomer, std::optional(f->customer));
        QStringList paid;
        for (const InvoicePayment &payment : *state.payments)
            paid << payment.paymentMethod.value_or(QString());
        QCOMPARE(paid, methods);
        if (downPayment == 2) {
            QCOMPARE(state.payments->at(1).amount, 30.0);
            QCOMPARE(state.payments->at(1).reference, std::optional(QStringLiteral("B-77")));
            QCOMPARE(state.payments->at(1).referenceDomain, std::optional(InvoicePaymentReferenceDomain::receipt));
        }
    }

    void invoicesThatCannotBeLoadedSaySo()
    {
        f->invoices->script.failWith(QStringLiteral("queryInvoices"), UnknownError(500, QStringLiteral("kaputt")));
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        f->bloc->add(LoadInvoices{false, QString(), Tax{19, QString()}, f->customer});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(f->bloc->state().message,
                 std::optional(QStringLiteral(
                     "Fehler beim Laden der Rechnungen (Der Server meldet einen Fehler (Status 500): kaputt)")));
    }

    void estimatesOpenTheirDialogWithTheJobsEstimates()
    {
        KvaData estimate;
        estimate.kvaId = QStringLiteral("kva-1");
        f->kvas->kvas = {Kva(estimate)};
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        QCOMPARE(f->bloc->state().job->kvas, f->kvas->kvas);
        f->kvas->script.failWith(QStringLiteral("queryKvas"), UnknownError(500, QStringLiteral("kaputt")));
        f->bloc->estimates().add(LoadKvaInfos{true});
        QVERIFY(f->settlesIn(AddJobStatus::error));
        QCOMPARE(
            f->bloc->state().message,
            std::optional(QStringLiteral(
                "Fehler beim Laden der Kostenvoranschläge (Der Server meldet einen Fehler (Status 500): kaputt)")));
        f->kvas->script.succeed(QStringLiteral("queryKvas"));
        f->bloc->estimates().add(LoadKvaInfos{true});
        QVERIFY(f->settlesIn(AddJobStatus::showKvaDialog));
    }

    void anOptionChoiceKeepsOneOptionPerGroup()
    {
        f->shop.advancedKva = true;
        KvaData estimate;
        estimate.kvaId = QStringLiteral("kva-1");
        estimate.requiredPositions = addJobToolsGroups();
        estimate.optionalPositions = {
            {KvaPosition(QStringLiteral("c1"), 0, QStringLiteral("Reinigung"), 15, {}, false)}};
        f->kvas->kvas = {Kva(estimate)};
        QVERIFY(f->openLoaded(f->storedJob(QStringLiteral("4711"))));
        Job accepted = *f->bloc->state().job;
        accepted.status = addJobStatus(3, QStringLiteral("KVA angenommen"), StatusType::kvaAccepted);
        f->bloc->add(EditJob{accepted, f->shop, f->worker.lastName, false, false});
        QVERIFY(f->settlesIn(AddJobStatus::kvaSelectOptions));

        auto selected = [this] {
            QList<QList<bool>> flags;
            for (const QList<KvaPosition> &group : *f->bloc->state().selectedRequiredPositions) {
                QList<bool> row;
                for (const KvaPosition &option : group)
                    row << option.selected;
                flags << row;
            }
            return flags;
        };
        f->bloc->estimates().add(ToggleKvaOptionSelection{0, 1, true});
        QCOMPARE(selected(), (QList<QList<bool>>{{false, true}, {true, false}}));
        f->bloc->estimates().add(ToggleKvaOptionSelection{0, 0, true});
        QCOMPARE(selected(), (QList<QList<bool>>{{true, false}, {true, false}}));
        f->bloc->estimates().add(ToggleKvaOptionSelection{0, 0, true});
        QCOMPARE(selected(), (QList<QList<bool>>{{false, false}, {true, false}}));
        f->bloc->estimates().add(ToggleKvaOptionSelection{1, 1, true});
        QCOMPARE(selected(), (QList<QList<bool>>{{false, false}, {false, true}}));
        QCOMPARE(f->bloc->state().selectedOptionalPositions, std::optional(estimate.optionalPositions));
        QCOMPARE(f->bloc->state().status, AddJobStatus::loaded);

        f->bloc->estimates().add(ResetKvaOptionSelection{});
        QVERIFY(!f->bloc->state().selectedRequiredPositions);
        QVERIFY(!f->bloc->state().selectedOptionalPositions);
    }

    void changingToTheEstimateStatus_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("known estimate status") << true;
        QTest::newRow("none to be found") << false;
    }
    void changingToTheEstimateStatus()
    {
        QFETCH(bool, known);
        AddJobBloc &bloc = f->open();
        if (known) {
            bloc.add(LoadData{std::nullopt, true, false});
            QVERIFY(f->settlesIn(AddJobStatus::loaded));
        } else {
            f->statuses->script.failWith(QStringLiteral("getKVAStauts"),
                                         NotFoundError(QStringLiteral("No status found")));
        }
        StateRecorder<AddJobBloc> recorder(bloc);
        bloc.estimates().add(ChangeToKVAStatus{});
        QVERIFY(QTest::qWaitFor([&] { return !recorder.states.isEmpty(); }));
        QCOMPARE(recorder.states.size(), 1);
        if (known) {
            QCOMPARE(bloc.state().status, AddJobStatus::loaded);
            QCOMPARE(bloc.state().statusElement->name, QStringLiteral("Kostenvoranschlag angelegt"));
        } else {
            QCOMPARE(bloc.state().status, AddJobStatus::error);
            QCOMPARE(bloc.state().message,
                     std::optional(
                         QStringLiteral("Es konnte kein Status für \"Kostenvoranschlag angelegt\" gefunden werden.")));
        }
    }

    void anAnswerWithoutAnOfferedEstimateEndsLoaded()
    {
        AddJobBloc &bloc = f->open();
        StateRecorder<AddJobBloc> recorder(bloc);
        bloc.estimates().add(RespondToThirdPartyKva{true, f->shop});
        QVERIFY(QTest::qWaitFor([&] { return recorder.states.size() == 2; }));
        QCOMPARE(recorder.states[0].status, AddJobStatus::loading);
        QCOMPARE(recorder.states[1].status, AddJobStatus::loaded);
    }

    void theNewestUnansweredOutsideEstimateIsOfferedAndItsAnswerSaved()
    {
        Job job = f->storedJob(QStringLiteral("4711"));
        ExternalKVA answered;
        answered.externalKvaId = QStringLiteral("x1");
        answered.version = 3;
        answered.accepted = false;
        ExternalKVA older;
        older.externalKvaId = QStringLiteral("x2");
        older.version = 0;
        ExternalKVA newest = older;
        newest.externalKvaId = QStringLiteral("x3");
        newest.version = 1;
        job.externalKvas = {answered, older, newest};
        f->jobs->jobs.insert(job.jobNumber, job);
        QVERIFY(f->openLoaded(job));
        QCOMPARE(f->bloc->state().externalKva->externalKvaId, QStringLiteral("x3"));
        QVERIFY(!f->bloc->state().askForExternalKva);

        StateRecorder<AddJobBloc> recorder(*f->bloc);
        f->bloc->estimates().add(RespondToThirdPartyKva{true, f->shop});
        QVERIFY(f->settlesIn(AddJobStatus::requestSave));
        QVERIFY(!f->bloc->state().externalKva);
        const QList<ExternalKVA> stored = f->bloc->state().job->externalKvas;
        QCOMPARE(stored.at(2).accepted, std::optional<bool>(true));
        QCOMPARE(stored.at(1).accepted, std::optional<bool>());
        QCOMPARE(stored.at(0).accepted, std::optional<bool>(false));
    }
};

MORVANTIS_GUILESS_TEST(AddJobToolsTest)
#include "add_job_tools_test.moc"
