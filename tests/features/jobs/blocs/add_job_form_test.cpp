// The job that the editor's save builds from its state and the texts of its inputs.

#include <QTest>

#include "core/bloc/text_controller.h"
#include "features/jobs/blocs/add_job_form.h"
#include "features/jobs/blocs/add_job_state.h"
#include "features/jobs/blocs/custom_field_controller.h"
#include "support/test_main.h"

using namespace jobs;

namespace {

// The id doubles as the field name, so a test can tell a field by one word. The domain is "job",
// which makes it one of the job's own fields; a test that needs a purchase field overwrites the
// domain afterwards.
ExtraField addJobFormField(const QString &id, ExtraFieldCategory category)
{
    ExtraField field;
    field.extraFieldId = id;
    field.domain = QStringLiteral("job");
    field.fieldName = id;
    field.category = category;
    return field;
}

} // namespace

// The tests fill a state and a draft by hand and compare what buildJob returns, so no bloc has to
// run and no repository is involved.
class AddJobFormTest : public QObject {
    Q_OBJECT

private:
    // Handed to AddJobState::initial for the states built here. As a member it outlives the local
    // states of the test functions.
    QObject m_owner;

    // A state without a stored job or job number. The worker's branch 3 is the value that a new
    // job is expected to carry in the branch test below.
    AddJobState newJobState(const Shop &shop = Shop())
    {
        User worker;
        worker.lastName = QStringLiteral("Muster");
        worker.branchNumber = 3;
        return AddJobState::initial(worker, std::nullopt, std::nullopt, std::nullopt, false, shop, &m_owner);
    }

private Q_SLOTS:
    // Comma and point both pass as the decimal sign, but in "1.234,56" the point groups thousands
    // and the result is 1234.56. The last two rows expect an empty optional, which a job keeps
    // apart from a limit of 0.
    void releaseLimitIsReadAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("kvaFrom");
        QTest::newRow("decimal comma") << QStringLiteral("12,5") << std::optional<double>(12.5);
        QTest::newRow("decimal point") << QStringLiteral("12.5") << std::optional<double>(12.5);
        QTest::newRow("thousands") << QStringLiteral("1.234,56") << std::optional<double>(1234.56);
        QTest::newRow("empty is none") << QString() << std::optional<double>();
        QTest::newRow("letters are none, never 0") << QStringLiteral("zwölf") << std::optional<double>();
    }

    // The typed text passes through readAmount into the draft and from there through buildJob, so
    // a value lost at either step fails the row.
    void releaseLimitIsReadAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, kvaFrom);
        // As the release limit's input hands its text to the draft.
        JobDraft draft;
        draft.kvaFrom = addjobform::readAmount(typed);
        QCOMPARE(addjobform::buildJob(newJobState(), draft, std::nullopt, Shop()).kvaFrom, kvaFrom);
    }

    // The draft's return card is set but holds no text; buildJob must turn that into no card at
    // all, while "K-77" goes through unchanged.
    void emptyReturnCardSavesNone()
    {
        JobDraft draft;
        draft.returnCard = QString();
        QCOMPARE(addjobform::buildJob(newJobState(), draft, std::nullopt, Shop()).returnCard, std::optional<QString>());
        draft.returnCard = QStringLiteral("K-77");
        QCOMPARE(addjobform::buildJob(newJobState(), draft, std::nullopt, Shop()).returnCard,
                 std::optional<QString>(QStringLiteral("K-77")));
    }

    // Money text is saved in one fixed form, with a point and two decimals: "3,5" becomes "3.50".
    // Money that cannot be read, such as "drei", leaves the field in the job with an empty value,
    // and plain text is saved as typed.
    void extraFieldsAreSavedByTheirKind()
    {
        Shop shop;
        shop.extraFields = {addJobFormField(QStringLiteral("betrag"), ExtraFieldCategory::money),
                            addJobFormField(QStringLiteral("falsch"), ExtraFieldCategory::money),
                            addJobFormField(QStringLiteral("text"), ExtraFieldCategory::text),
                            addJobFormField(QStringLiteral("schalter"), ExtraFieldCategory::toggle)};
        const AddJobState state = newJobState(shop);
        // The entries follow the order of shop.extraFields, which is why the indexes fit. Entry 3,
        // the switch, gets no input on purpose.
        const auto &entries = state.extraFieldControllers->entries();
        entries[0].input.controller->setText(QStringLiteral("3,5"));
        entries[1].input.controller->setText(QStringLiteral("drei"));
        entries[2].input.controller->setText(QStringLiteral("Hülle"));
        const Job job = addjobform::buildJob(state, JobDraft(), std::nullopt, shop);
        QCOMPARE(job.jobExtraFields.size(), 4);
        // QCOMPARE wants the same type on both sides, so the expected text is wrapped in the
        // variant type of the value member.
        QCOMPARE(job.jobExtraFields[0].value, (decltype(ExtraFieldValue::value)(QStringLiteral("3.50"))));
        QVERIFY(std::holds_alternative<std::monostate>(job.jobExtraFields[1].value));
        QCOMPARE(job.jobExtraFields[2].value, (decltype(ExtraFieldValue::value)(QStringLiteral("Hülle"))));
        // A switch nobody touched is saved without a value.
        QVERIFY(std::holds_alternative<std::monostate>(job.jobExtraFields[3].value));
    }

    // A job carries only the job's own fields: the shop's purchase fields never go with it (the backend
    // refuses a job that carries one), and a stored value of a job field the form does not show stays.
    void onlyTheJobsOwnFieldsAreSaved()
    {
        // Three cases meet here: "speicher" is listed by the shop but belongs to another domain,
        // "farbe" is both listed and stored, and "entfernt" is stored only.
        Shop shop;
        ExtraField storage = addJobFormField(QStringLiteral("speicher"), ExtraFieldCategory::text);
        storage.domain = QStringLiteral("bought_device");
        const ExtraField colour = addJobFormField(QStringLiteral("farbe"), ExtraFieldCategory::text);
        const ExtraField removed = addJobFormField(QStringLiteral("entfernt"), ExtraFieldCategory::text);
        shop.extraFields = {storage, colour};
        JobData stored;
        stored.jobNumber = QStringLiteral("4711");
        stored.jobExtraFields = {ExtraFieldValue{removed, QStringLiteral("alt")},
                                 ExtraFieldValue{colour, QStringLiteral("rot")},
                                 ExtraFieldValue{storage, QStringLiteral("128 GB")}};
        User worker;
        worker.lastName = QStringLiteral("Muster");
        const AddJobState state =
            AddJobState::initial(worker, std::nullopt, Job(stored), QStringLiteral("4711"), false, shop, &m_owner);
        // Of the shop's two fields only "farbe" gets an input, so entry 0 below is surely that
        // one.
        QCOMPARE(state.extraFieldControllers->entries().size(), 1);
        state.extraFieldControllers->entries()[0].input.controller->setText(QStringLiteral("blau"));

        const Job job = addjobform::buildJob(state, JobDraft(), std::nullopt, shop);
        // From three stored values two remain: "entfernt" keeps "alt" although no input shows it,
        // "farbe" changes from "rot" to "blau", and "speicher" is dropped although it was stored.
        QCOMPARE(job.jobExtraFields.size(), 2);
        QCOMPARE(job.jobExtraFields[0].extraField.extraFieldId, QStringLiteral("entfernt"));
        QCOMPARE(job.jobExtraFields[0].value, (decltype(ExtraFieldValue::value)(QStringLiteral("alt"))));
        QCOMPARE(job.jobExtraFields[1].extraField.extraFieldId, QStringLiteral("farbe"));
        QCOMPARE(job.jobExtraFields[1].value, (decltype(ExtraFieldValue::value)(QStringLiteral("blau"))));
    }

    void newJobTakesTheWorkersBranchAndSavedJobKeepsItsOwn()
    {
        // One state serves both halves: first without a job, then with a stored one put into it,
        // while the worker's branch stays 3 throughout.
        AddJobState state = newJobState();
        QCOMPARE(addjobform::buildJob(state, JobDraft(), std::nullopt, Shop()).branchNumber, std::optional<qint64>(3));

        Job stored;
        stored.jobNumber = QStringLiteral("4711");
        stored.branchNumber = 1;
        stored.signatureCreated = QStringLiteral("sig.png");
        ExternalKVA outside;
        outside.kvaPrice = 80;
        stored.externalKvas = {outside};
        Kva answered;
        answered.kvaId = QStringLiteral("kva-1");
        Kva replaced;
        replaced.kvaId = QStringLiteral("kva-2");
        stored.kvas = {answered, replaced};
        state.job = stored;
        // The changed estimate keeps the id "kva-2". It must take the place of the stored one and
        // not be appended, so the list still has two entries in the same order.
        Kva pending = replaced;
        pending.kvaDescription = QStringLiteral("neu");
        state.kvaData = pending;

        const Job job = addjobform::buildJob(state, JobDraft(), std::nullopt, Shop());
        QCOMPARE(job.jobNumber, QStringLiteral("4711"));
        QCOMPARE(job.branchNumber, std::optional<qint64>(1));
        QCOMPARE(job.externalKvas, stored.externalKvas);
        QCOMPARE(job.signatureCreated, QStringLiteral("sig.png"));
        QCOMPARE(job.kvas, (QList<Kva>{answered, pending}));
    }

    // The draft of a stored job holds all of it: the save takes its texts as typed, and of the rest only
    // what the editor chose, so that nothing stored goes twice and the backend's own dates stay its own.
    void storedJobsDraftSendsItsTextsAndTheEditorsChoices()
    {
        Shop shop;
        const ExtraField shown = addJobFormField(QStringLiteral("farbe"), ExtraFieldCategory::text);
        shop.extraFields = {shown};
        JobData stored;
        stored.jobNumber = QStringLiteral("4711");
        stored.color = QStringLiteral("rot");
        stored.notes = QStringLiteral("Kratzer am Rand");
        stored.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        stored.calendarEvents = {CalendarEvent()};
        StoragePlace place;
        place.name = QStringLiteral("A1");
        stored.storage = place;
        Kva estimate;
        estimate.kvaId = QStringLiteral("kva-1");
        stored.kvas = {estimate};
        DeliveryNote note;
        note.deliveryNoteId = QStringLiteral("LS-1");
        stored.deliveryNotes = {note};
        stored.jobExtraFields = {ExtraFieldValue{shown, QStringLiteral("grün")}};
        AddJobState state =
            AddJobState::initial(User(), std::nullopt, Job(stored), QStringLiteral("4711"), false, shop, &m_owner);
        state.job = Job(stored);
        // With no delivery note in the state, the stored "LS-1" is the only one that could reach
        // the job, and it must not.
        state.deliveryNote.reset();
        state.extraFieldControllers->entries()[0].input.controller->setText(QStringLiteral("gelb"));

        // The draft starts as a copy of the stored job and only the colour is edited. The
        // untouched notes must go along all the same.
        JobDraft draft = JobDraft::of(state.job);
        draft.color = QStringLiteral("blau");
        const Job job = addjobform::buildJob(state, draft, std::nullopt, shop);
        QCOMPARE(job.color, std::optional<QString>(QStringLiteral("blau")));
        QCOMPARE(job.notes, stored.notes);
        QCOMPARE(job.createdAt, std::optional<QDateTime>());
        QVERIFY(job.calendarEvents.isEmpty());
        QCOMPARE(job.storage, std::optional<StoragePlace>());
        // Estimates differ from the dates, storage place and delivery notes around them: the
        // stored list is sent even though nothing in it was edited.
        QCOMPARE(job.kvas, stored.kvas);
        QVERIFY(job.deliveryNotes.isEmpty());
        // The input's "gelb" replaces the stored "grün"; a size of 1 shows that the old value is
        // not sent beside it.
        QCOMPARE(job.jobExtraFields.size(), 1);
        QCOMPARE(job.jobExtraFields[0].value, (decltype(ExtraFieldValue::value)(QStringLiteral("gelb"))));
    }

    // The state holds the same place in both calls, so only the shop's setting decides. A shop
    // without any details counts as one that does not use storage places.
    void storagePlaceOnlyWhenTheShopUsesThem()
    {
        AddJobState state = newJobState();
        StoragePlace place;
        place.name = QStringLiteral("A1");
        state.storagePlace = place;
        Shop shop;
        QCOMPARE(addjobform::buildJob(state, JobDraft(), std::nullopt, shop).storage, std::optional<StoragePlace>());
        shop.shopDetails = ShopDetails();
        shop.shopDetails->useStoragePlaces = true;
        QCOMPARE(addjobform::buildJob(state, JobDraft(), std::nullopt, shop).storage,
                 std::optional<StoragePlace>(place));
    }

    // Filled inputs alone give no customer; quickMode has to be on. The category "Kunde" is set by
    // the function, as the draft here never names one, and buildJob takes the finished customer
    // over unchanged.
    void quickModeCustomerComesFromTheInputs()
    {
        AddJobState state = newJobState();
        JobDraft draft;
        draft.quickCustomer.lastName = QStringLiteral("Kaya");
        draft.quickCustomer.telephone = QStringLiteral("0170 1");
        QCOMPARE(addjobform::quickModeCustomer(state, draft), std::optional<Customer>());
        state.quickMode = true;
        const std::optional<Customer> customer = addjobform::quickModeCustomer(state, draft);
        QVERIFY(customer);
        QCOMPARE(customer->lastName, QStringLiteral("Kaya"));
        QCOMPARE(customer->telephone, QStringLiteral("0170 1"));
        QCOMPARE(customer->category, QStringLiteral("Kunde"));
        QCOMPARE(addjobform::buildJob(state, draft, customer, Shop()).customer, customer);
    }
};

// A class with Q_OBJECT inside a .cpp file needs the output of moc included after it, which the
// next line does.
MORVANTIS_GUILESS_TEST(AddJobFormTest)
#include "add_job_form_test.moc"
