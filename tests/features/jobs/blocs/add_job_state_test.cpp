// The job editor's state: its start values and the keep/clear rules of its copies.

#include <functional>

#include <QTest>

#include "core/bloc/text_controller.h"
#include "features/jobs/blocs/add_job_state.h"
#include "features/jobs/blocs/custom_field_controller.h"
#include "support/test_main.h"

using namespace jobs;

namespace {

Status addJobStateStatus(int index, const QString &name)
{
    Status status;
    status.statusIndex = index;
    status.name = name;
    return status;
}

ExtraField addJobStateField(const QString &id, const QString &name,
                            ExtraFieldCategory category = ExtraFieldCategory::text)
{
    ExtraField field;
    field.extraFieldId = id;
    field.domain = QStringLiteral("job");
    field.fieldName = name;
    field.category = category;
    return field;
}

Job addJobStateJob(const QString &number)
{
    Job job;
    job.jobNumber = number;
    job.serialNumber = QStringLiteral("SN-") + number;
    return job;
}

// A state with every field set, so that a copy that loses or keeps a value shows.
AddJobState addJobStateFull()
{
    AddJobState state;
    state.status = AddJobStatus::loaded;
    state.job = addJobStateJob(QStringLiteral("4711"));
    state.referencedJob = addJobStateJob(QStringLiteral("4700"));
    state.jobNumber = QStringLiteral("4711");
    JobHistory entry = JobHistory::empty();
    entry.message = QStringLiteral("Display getauscht");
    state.jobHistory = {entry};
    state.checklistItems = {JobChecklist{QString(), QStringLiteral("Display"), QString(), 1, 0}};
    state.customer = Customer();
    state.customer->firstName = QStringLiteral("Erika");
    state.statusElement = addJobStateStatus(2, QStringLiteral("In Reparatur"));
    state.storagePlace = StoragePlace();
    state.device = Device();
    state.device->model = QStringLiteral("X1");
    state.condition = Condition();
    state.errors = {Error()};
    state.loaner = Loaner();
    state.process = Process();
    state.user = User();
    state.kvaData = Kva();
    state.deliveryNote = DeliveryNote();
    state.pin = 123456;
    state.kvaStatus = addJobStateStatus(1, QStringLiteral("KVA"));
    state.firstStatus = addJobStateStatus(0, QStringLiteral("Neu"));
    state.message = QStringLiteral("Fehler beim Laden");
    state.messageOverride = true;
    state.quickMode = true;
    state.showHistory = false;
    state.jobToSign = JobToSign();
    state.jobToSignJob = addJobStateJob(QStringLiteral("4711"));
    state.code = QStringLiteral("1234");
    state.trackingNumber = QStringLiteral("00340434");
    state.deliveryService = QStringLiteral("DHL");
    state.save = true;
    state.invoices = QList<Invoice>();
    state.positions = QList<InvoicePosition>();
    state.invoiceCustomer = Customer();
    state.payments = QList<InvoicePayment>();
    state.maintenance = Maintenance();
    state.jobSum = 89.9;
    state.externalKva = ExternalKVA();
    state.askForExternalKva = false;
    state.selectedRequiredPositions = KvaGroups{{KvaPosition()}};
    state.selectedOptionalPositions = KvaGroups{};
    state.downPaymentDate = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
    state.downPaymentSum = 20;
    state.downPaymentReceipt = Receipt();
    state.billingStatus = 1;
    return state;
}

struct AddJobCopyCase {
    const char *name;
    std::function<AddJobChanges()> changes;
    // What differs from the full state after the copy.
    std::function<void(AddJobState &)> expected;
};

const QList<AddJobCopyCase> &addJobCopyCases()
{
    static const QList<AddJobCopyCase> cases = {
        {"no arguments keep all but the complete-sentence flag and the code", [] { return AddJobChanges{}; },
         [](AddJobState &s) {
             s.messageOverride = false;
             s.code.reset();
         }},
        {"cleared job", [] { return AddJobChanges{.job = cleared}; },
         [](AddJobState &s) {
             s.job.reset();
             s.messageOverride = false;
             s.code.reset();
         }},
        {"new job replaces it", [] { return AddJobChanges{.job = addJobStateJob(QStringLiteral("5000"))}; },
         [](AddJobState &s) {
             s.job = addJobStateJob(QStringLiteral("5000"));
             s.messageOverride = false;
             s.code.reset();
         }},
        {"empty error list replaces, none keeps", [] { return AddJobChanges{.errors = QList<Error>()}; },
         [](AddJobState &s) {
             s.errors.clear();
             s.messageOverride = false;
             s.code.reset();
         }},
        {"code kept on request", [] { return AddJobChanges{.code = keepCode}; },
         [](AddJobState &s) {
             s.messageOverride = false;
         }},
        {"only a status drops the code", [] { return AddJobChanges{.status = AddJobStatus::loading}; },
         [](AddJobState &s) {
             s.status = AddJobStatus::loading;
             s.messageOverride = false;
             s.code.reset();
         }},
        {"a new code", [] { return AddJobChanges{.code = QStringLiteral("0000")}; },
         [](AddJobState &s) {
             s.code = QStringLiteral("0000");
             s.messageOverride = false;
         }},
        {"complete-sentence flag given", [] { return AddJobChanges{.messageOverride = true}; },
         [](AddJobState &s) {
             s.code.reset();
         }},
        {"clearable single records",
         [] {
             return AddJobChanges{.referencedJob = cleared,
                                  .customer = cleared,
                                  .statusElement = cleared,
                                  .storagePlace = cleared,
                                  .device = cleared,
                                  .condition = cleared,
                                  .loaner = cleared,
                                  .process = cleared,
                                  .user = cleared,
                                  .kvaData = cleared,
                                  .deliveryNote = cleared,
                                  .pin = cleared,
                                  .jobToSign = cleared,
                                  .jobToSignJob = cleared,
                                  .jobSum = cleared,
                                  .externalKva = cleared,
                                  .selectedRequiredPositions = cleared,
                                  .selectedOptionalPositions = cleared,
                                  .billingStatus = cleared};
         },
         [](AddJobState &s) {
             s.referencedJob.reset();
             s.customer.reset();
             s.statusElement.reset();
             s.storagePlace.reset();
             s.device.reset();
             s.condition.reset();
             s.loaner.reset();
             s.process.reset();
             s.user.reset();
             s.kvaData.reset();
             s.deliveryNote.reset();
             s.pin.reset();
             s.jobToSign.reset();
             s.jobToSignJob.reset();
             s.jobSum.reset();
             s.externalKva.reset();
             s.selectedRequiredPositions.reset();
             s.selectedOptionalPositions.reset();
             s.billingStatus.reset();
             s.messageOverride = false;
             s.code.reset();
         }},
        {"kept values are replaced when given",
         [] {
             return AddJobChanges{.kvaStatus = addJobStateStatus(3, QStringLiteral("KVA 2")),
                                  .message = QStringLiteral("neu"),
                                  .quickMode = false,
                                  .showHistory = true,
                                  .trackingNumber = QStringLiteral("1"),
                                  .save = false,
                                  .askForExternalKva = true,
                                  .downPaymentSum = 5.0};
         },
         [](AddJobState &s) {
             s.kvaStatus = addJobStateStatus(3, QStringLiteral("KVA 2"));
             s.message = QStringLiteral("neu");
             s.quickMode = false;
             s.showHistory = true;
             s.trackingNumber = QStringLiteral("1");
             s.save = false;
             s.askForExternalKva = true;
             s.downPaymentSum = 5.0;
             s.messageOverride = false;
             s.code.reset();
         }},
    };
    return cases;
}

} // namespace

class AddJobStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesFollowTheFieldRules_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < addJobCopyCases().size(); ++i)
            QTest::newRow(addJobCopyCases()[i].name) << i;
    }
    void copiesFollowTheFieldRules()
    {
        QFETCH(int, row);
        const AddJobCopyCase &copyCase = addJobCopyCases()[row];
        const AddJobState full = addJobStateFull();
        AddJobState expected = full;
        copyCase.expected(expected);
        QVERIFY(full.copyWith(copyCase.changes()) == expected);
    }

    void controllersAndFixedValuesPassToEveryCopy()
    {
        QObject owner;
        Shop shop;
        shop.extraFields = {addJobStateField(QStringLiteral("f1"), QStringLiteral("Farbe"))};
        const AddJobState start =
            AddJobState::initial(User(), std::nullopt, std::nullopt, QStringLiteral("4711"), false, shop, &owner);
        const AddJobState copy = start.copyWith({.status = AddJobStatus::loading, .job = cleared});
        QCOMPARE(copy.serialNumberController, start.serialNumberController);
        QCOMPARE(copy.extraFieldControllers, start.extraFieldControllers);
        QCOMPARE(copy.jobNumber, std::optional(QStringLiteral("4711")));
    }

    void aNewJobStartsEmpty()
    {
        QObject owner;
        const AddJobState start =
            AddJobState::initial(User(), std::nullopt, std::nullopt, std::nullopt, false, Shop(), &owner);
        QCOMPARE(start.status, AddJobStatus::initial);
        QVERIFY(start.checklistItems.isEmpty());
        QVERIFY(start.extraFieldControllers->isEmpty());
        QVERIFY(start.jobHistory.isEmpty() && start.individualParts.isEmpty() && start.orderItems.isEmpty() &&
                start.errors.isEmpty());
        QCOMPARE(start.serialNumberController->text(), QString());
        QVERIFY(start.showHistory);
        QVERIFY(start.askForExternalKva);
    }

    void aHandedJobFillsItsListsButNotItsRecords()
    {
        QObject owner;
        Shop shop;
        shop.checklistItems = {ChecklistItem(QStringLiteral("c1"), 1, QStringLiteral("Display")),
                               ChecklistItem(QStringLiteral("c2"), 1, QStringLiteral("Akku"))};
        shop.extraFields = {addJobStateField(QStringLiteral("f1"), QStringLiteral("Farbe")),
                            addJobStateField(QStringLiteral("f2"), QStringLiteral("Wert"), ExtraFieldCategory::money)};
        Job job = addJobStateJob(QStringLiteral("4711"));
        job.customer = Customer();
        job.status = addJobStateStatus(2, QStringLiteral("In Reparatur"));
        job.history = {JobHistory::empty()};
        job.errors = {Error()};
        job.externalAccessPin = 424242;
        job.jobSum = 120;
        DeliveryNote first;
        first.deliveryNoteId = QStringLiteral("d1");
        DeliveryNote second;
        second.deliveryNoteId = QStringLiteral("d2");
        job.deliveryNotes = {first, second};

        const AddJobState start = AddJobState::initial(User(), std::nullopt, job, std::nullopt, true, shop, &owner);
        QCOMPARE(start.checklistItems.size(), 2);
        QCOMPARE(start.checklistItems[1], (JobChecklist{QString(), QStringLiteral("Akku"), QString(), 0, 0}));
        QCOMPARE(start.extraFieldControllers->size(), 2);
        QCOMPARE(start.extraFieldControllers->entries()[1].field.fieldName, QStringLiteral("Wert"));
        QVERIFY(!start.extraFieldControllers->entries()[1].input.value);
        QCOMPARE(start.serialNumberController->text(), QStringLiteral("SN-4711"));
        QCOMPARE(start.jobHistory.size(), 1);
        QCOMPARE(start.errors.size(), 1);
        QCOMPARE(start.deliveryNote->deliveryNoteId, QStringLiteral("d1"));
        QCOMPARE(start.pin, std::optional<qint64>(424242));
        QCOMPARE(start.jobSum, std::optional(120.0));
        QVERIFY(start.quickMode);
        QVERIFY(!start.customer);
        QVERIFY(!start.statusElement);
    }

    void extraFieldValuesKeepClearOrStore_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("expectValue");
        QTest::addColumn<double>("expected");
        QTest::newRow("not given keeps") << 0 << true << 7.5;
        QTest::newRow("cleared clears") << 1 << false << 0.0;
        QTest::newRow("-1 is stored like any value") << 2 << true << -1.0;
    }
    void extraFieldValuesKeepClearOrStore()
    {
        QFETCH(int, kind);
        QFETCH(bool, expectValue);
        QFETCH(double, expected);
        TextController text;
        const CustomFieldController input{&text, CustomFieldValue(7.5)};
        const CustomFieldController copy = kind == 0   ? input.copyWith()
                                           : kind == 1 ? input.copyWith(cleared)
                                                       : input.copyWith(CustomFieldValue(-1.0));
        QCOMPARE(copy.controller, &text);
        QCOMPARE(copy.value.has_value(), expectValue);
        if (expectValue)
            QCOMPARE(std::get<double>(*copy.value), expected);
    }

    void statusTexts()
    {
        QCOMPARE(addJobStatusText(AddJobStatus::awaitingSignature), QStringLiteral("AddJobStatus.awaitingSignature"));
        QCOMPARE(addJobStatusText(AddJobStatus::kvaSelectOptions), QStringLiteral("AddJobStatus.kvaSelectOptions"));
        QCOMPARE(addJobStatusText(AddJobStatus::deleted), QStringLiteral("AddJobStatus.deleted"));
    }
};

MORVANTIS_GUILESS_TEST(AddJobStateTest)
#include "add_job_state_test.moc"
