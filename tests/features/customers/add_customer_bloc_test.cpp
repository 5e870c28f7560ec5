// The customer editor's holder on in-memory repositories: exact state sequences of saves, the history
// paging rules, the parent list and the Lexware Office comparison.

#include <QTest>

#include "core/local_cache.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/fake_customer_repositories.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace customers;

using namespace add_customer;

namespace {

// Keeps only the status of each recorded state, so a case can compare the exact sequence without
// spelling out the other fields.
QList<AddCustomerStatus> addCustomerStatuses(const QList<AddCustomerState> &states)
{
    QList<AddCustomerStatus> statuses;
    for (const AddCustomerState &state : states)
        statuses << state.status;
    return statuses;
}

} // namespace

// Each case prepares the two in-memory repositories, builds a holder with makeBloc(), sends events
// and checks the states that follow. The repositories' scripts can make a named method fail, hold
// it back or let it succeed again, and they record calls, so a case can check both what the form
// would show and what was asked of the backend. Where the order of states matters, a StateRecorder
// is attached just before the event in question, so earlier states stay out of the sequence.
class AddCustomerBlocTest : public QObject {
    Q_OBJECT

private:
    // Both repositories are shared with the holder, so a case can still change their data and
    // scripts after the holder was built.
    std::shared_ptr<FakeCustomerFeatureRepository> m_customers;
    std::shared_ptr<FakeCustomerJobRepository> m_jobs;

    // Without a customer the holder starts as the editor for a new one. The case owns the holder,
    // which goes at the end of the case.
    std::unique_ptr<AddCustomerBloc> makeBloc(std::optional<Customer> customer)
    {
        return std::make_unique<AddCustomerBloc>(m_customers, m_jobs, std::move(customer));
    }

private Q_SLOTS:
    void init()
    {
        m_customers = std::make_shared<FakeCustomerFeatureRepository>();
        m_jobs = std::make_shared<FakeCustomerJobRepository>();
        // The cache is shared across the cases; a customer stored by one creation would otherwise
        // still be found by the next.
        cache().clear();
    }

    // Checks the starting state directly, without a holder: category and parents come from the
    // customer, kiosk mode and language from the arguments. Without a customer the category falls
    // back to "Kunde".
    void theInitialStateFollowsTheCustomer()
    {
        Customer supplier = customerFixture(QStringLiteral("7"), QStringLiteral("Groß"));
        supplier.category = Customer::supplierCategory;
        supplier.parentCustomers = {customerFixture(QStringLiteral("1"), QStringLiteral("Mutter"))};
        const AddCustomerState state = AddCustomerState::initial(supplier, true, Language::turkish);
        QCOMPARE(state.category, QStringLiteral("Lieferant"));
        QCOMPARE(state.parents, supplier.parentCustomers);
        QVERIFY(state.kiosk);
        QCOMPARE(state.language, Language::turkish);
        QCOMPARE(AddCustomerState::initial(std::nullopt, false, Language::german).category, QStringLiteral("Kunde"));
    }

    // An optional field in copyWith has three cases: left out it keeps its value, given a value it
    // takes it, and given an empty optional it is cleared. The override flag differs, as it falls
    // back to false unless it is set again.
    void copyWithKeepsOrClearsAsAsked()
    {
        AddCustomerState state = AddCustomerState::initial(std::nullopt, false, Language::german);
        state = state.copyWith(AddCustomerStatus::error,
                               {.lexofficeCustomer = customerFixture(QStringLiteral("1"), QStringLiteral("A")),
                                .message = QStringLiteral("kaputt"),
                                .messageOverride = true});
        QVERIFY(state.messageOverride);
        const AddCustomerState kept = state.copyWith(AddCustomerStatus::loaded);
        QVERIFY(!kept.messageOverride);
        // The text outlives the flag: the copy still carries "kaputt" but no longer marks it as an
        // override.
        QCOMPARE(kept.message, QStringLiteral("kaputt"));
        QVERIFY(kept.lexofficeCustomer);
        // An explicitly empty optional clears the contact, whereas leaving the field out, as
        // above, keeps it.
        QVERIFY(!state.copyWith(AddCustomerStatus::loaded, {.lexofficeCustomer = std::optional<Customer>{}})
                     .lexofficeCustomer);
    }

    // The event's job flag alone decides the final status: saved without it, savedCreate with it.
    void creatingStoresTheCustomerForTheOpener_data()
    {
        QTest::addColumn<bool>("withJob");
        QTest::addColumn<AddCustomerStatus>("finalStatus");
        QTest::newRow("save") << false << AddCustomerStatus::saved;
        QTest::newRow("save with job") << true << AddCustomerStatus::savedCreate;
    }

    void creatingStoresTheCustomerForTheOpener()
    {
        QFETCH(bool, withJob);
        QFETCH(AddCustomerStatus, finalStatus);
        auto bloc = makeBloc(std::nullopt);
        StateRecorder<AddCustomerBloc> recorder(*bloc);
        Customer entered = customerFixture(QString(), QStringLiteral("Neu"));
        // Entered without a number, so the 20001 checked below can only come from the save and not
        // from the form.
        entered.customerNumber = std::nullopt;
        bloc->add(AddCustomer{entered, withJob});
        QTRY_COMPARE(bloc->state().status, finalStatus);
        QCOMPARE(addCustomerStatuses(recorder.states), (QList{AddCustomerStatus::loading, finalStatus}));
        QCOMPARE(bloc->state().customer->customerNumber, QStringLiteral("20001"));
        // The cache must hold the same record as the state, including the number given by the
        // save, since the opener reads it from there.
        QCOMPARE(cache().value(createdCustomerCacheKey).value<Customer>(), *bloc->state().customer);
    }

    // An edit passes through three states: loading, then initial with the stored copy, then saved.
    // The middle one lets the form take over the server's values before the save is reported.
    void anEditShowsTheServersCopyBeforeSaved()
    {
        const Customer stored = customerFixture(QStringLiteral("10001"), QStringLiteral("Alt"));
        auto bloc = makeBloc(stored);
        bloc->add(GetLexofficeCustomer{QStringLiteral("abc")});
        m_customers->lexwareContact = stored;
        // Lets the contact request finish first, so that its states do not appear in the recorded
        // sequence of the edit.
        QTRY_VERIFY(bloc->state().status != AddCustomerStatus::loading);
        StateRecorder<AddCustomerBloc> recorder(*bloc);
        Customer changed = stored;
        changed.lastName = QStringLiteral("Neu");
        changed.customerNumber = QStringLiteral("10009");
        bloc->add(EditCustomer{changed, false});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::saved);
        QCOMPARE(addCustomerStatuses(recorder.states),
                 (QList{AddCustomerStatus::loading, AddCustomerStatus::initial, AddCustomerStatus::saved}));
        // The stored number addresses the record; the server's copy (version 1) is what the form shows.
        QCOMPARE(m_customers->updates.first().first.customerNumber, QStringLiteral("10001"));
        QCOMPARE(recorder.states.at(1).customer->version, 1);
        QCOMPARE(recorder.states.at(1).customer->customerNumber, QStringLiteral("10009"));
        // The state with the server's copy carries no Lexware Office contact, so no comparison is
        // shown against the freshly saved record.
        QVERIFY(!recorder.states.at(1).lexofficeCustomer);
    }

    // While the first edit is held back, a second edit and a business registration are sent. Both
    // are dropped rather than queued: after the release exactly one update has reached the
    // repository. The registration is included because it also saves the customer and so falls
    // under the same rule.
    void aSecondSaveWhileOneRunsIsIgnored()
    {
        auto bloc = makeBloc(customerFixture(QStringLiteral("10001"), QStringLiteral("A")));
        // The stall must be in place before the first edit, or that save could finish before the
        // others arrive.
        m_customers->script.stall(QStringLiteral("updateCustomer"));
        bloc->add(EditCustomer{customerFixture(QStringLiteral("10001"), QStringLiteral("B")), false});
        bloc->add(EditCustomer{customerFixture(QStringLiteral("10001"), QStringLiteral("C")), false});
        bloc->add(RegisterB2BCustomer{QStringLiteral("a@b.de"), QStringLiteral("12345678")});
        QTRY_COMPARE(m_customers->script.waitingCount(), 1);
        m_customers->script.release();
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::saved);
        QCOMPARE(m_customers->updates.size(), 1);
    }

    // The method name serves both as the script's key and as the choice of event. Edit and delete
    // pass the bare cause on without the override; the welcome mail and the history put their own
    // sentence around it and set the override.
    void failuresKeepTheFieldsAndSayWhat_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("messageOverride");
        QTest::newRow("edit") << "updateCustomer"
                              << "kaputt" << false;
        QTest::newRow("delete") << "deleteCustomer"
                                << "kaputt" << false;
        QTest::newRow("welcome mail") << "sendB2bNotification"
                                      << "Fehler beim Versenden der Willkommens-Email (kaputt)" << true;
        QTest::newRow("history") << "queryJobs"
                                 << "Fehler beim Laden der Historie (kaputt)" << true;
    }

    void failuresKeepTheFieldsAndSayWhat()
    {
        QFETCH(QString, method);
        QFETCH(QString, message);
        QFETCH(bool, messageOverride);
        const Customer stored = customerFixture(QStringLiteral("10001"), QStringLiteral("A"));
        auto bloc = makeBloc(stored);
        // The method belongs to one of the two repositories, so the failure is scripted in both
        // and takes effect in the one that is called: queryJobs in the jobs, the other three in
        // the customers.
        m_customers->script.failWith(method, std::runtime_error("kaputt"));
        m_jobs->script.failWith(method, std::runtime_error("kaputt"));
        if (method == u"updateCustomer")
            bloc->add(EditCustomer{stored, false});
        else if (method == u"deleteCustomer")
            bloc->add(DeleteCustomer{stored});
        else if (method == u"sendB2bNotification")
            bloc->add(SendWelcomeEmail{});
        else
            bloc->add(LoadCustomerJobHistory{0});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::error);
        QCOMPARE(bloc->state().message, message);
        QCOMPARE(bloc->state().messageOverride, messageOverride);
        // A failed call must not cost the form its record, not even after a failed delete.
        QCOMPARE(bloc->state().customer, stored);
    }

    // The recorded sequence has nothing between loading and deleted, and the repository saw a
    // single call, addressed by the customer number.
    void aDeleteReportsOnlyOnceTheBackendConfirmed()
    {
        const Customer stored = customerFixture(QStringLiteral("10001"), QStringLiteral("A"));
        auto bloc = makeBloc(stored);
        StateRecorder<AddCustomerBloc> recorder(*bloc);
        bloc->add(DeleteCustomer{stored});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::deleted);
        QCOMPARE(addCustomerStatuses(recorder.states), (QList{AddCustomerStatus::loading, AddCustomerStatus::deleted}));
        QCOMPARE(m_customers->script.calls, QStringList{QStringLiteral("deleteCustomer 10001")});
    }

    // Pages hold 25 jobs. The upper bound is the total rounded down to a multiple of 25, so an
    // offset of 50 with 30 jobs becomes 25, and a negative offset becomes 0. With exactly 25 jobs
    // an offset of 25 is kept, not moved back to 0.
    void historyOffsetsAreBounded_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("documentCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("negative") << -25 << 30 << 0;
        QTest::newRow("beyond the total") << 50 << 30 << 25;
        QTest::newRow("exactly one full page") << 25 << 25 << 25;
        QTest::newRow("no jobs") << 0 << 0 << 0;
    }

    void historyOffsetsAreBounded()
    {
        QFETCH(int, offset);
        QFETCH(int, documentCount);
        QFETCH(int, expected);
        QCOMPARE(AddCustomerBloc::boundHistoryOffset(offset, documentCount), expected);
    }

    // The first load brings the total of 30, against which the second request is bounded: 50
    // becomes 25. The queries carry the customer's number and ask for jobs that are not archived.
    void historyAsksForTheOpenJobsOfTheCustomer()
    {
        auto bloc = makeBloc(customerFixture(QStringLiteral("10001"), QStringLiteral("A")));
        m_jobs->total = 30;
        m_jobs->jobs = {Job{}};
        bloc->add(LoadCustomerJobHistory{0});
        QTRY_COMPARE(bloc->state().documentCount, 30);
        bloc->add(LoadCustomerJobHistory{50});
        // The status may still be loaded from the first request, so the second query is waited for
        // before the status is checked.
        QTRY_COMPARE(m_jobs->queries.size(), 2);
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::loaded);
        QCOMPARE(bloc->state().offset, 25);
        QCOMPARE(m_jobs->queries.at(1).customerNumbers, QStringList{QStringLiteral("10001")});
        QCOMPARE(m_jobs->queries.at(1).showArchived, std::optional<bool>(false));
    }

    // Five toggles in a row: the first opens and its load fails, the second closes, the third
    // opens and loads, the fourth closes and the fifth opens again. Only the first and third ask
    // the repository, so a failed load does not count as loaded but a successful one does.
    void togglingTheHistoryLoadsOnlyTheFirstTime()
    {
        auto bloc = makeBloc(customerFixture(QStringLiteral("10001"), QStringLiteral("A")));
        m_jobs->script.failWith(QStringLiteral("queryJobs"), std::runtime_error("weg"));
        bloc->add(ToggleCustomerJobHistory{});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::error);
        // After a failed first load, expanding again tries again.
        bloc->add(ToggleCustomerJobHistory{});
        m_jobs->script.succeed(QStringLiteral("queryJobs"));
        bloc->add(ToggleCustomerJobHistory{});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::loaded);
        QVERIFY(bloc->state().customerJobHistory);
        QCOMPARE(m_jobs->queries.size(), 2);
        bloc->add(ToggleCustomerJobHistory{});
        bloc->add(ToggleCustomerJobHistory{});
        // Gives a query wrongly started by the last two toggles the time to show up before
        // counting again.
        runUntilIdle();
        QCOMPARE(m_jobs->queries.size(), 2);
        QVERIFY(bloc->state().showHistory);
    }

    // Without a customer there is no number to ask for, yet the load still ends in loaded, so the
    // form does not stay waiting.
    void aNewCustomerHasNoHistoryToLoad()
    {
        auto bloc = makeBloc(std::nullopt);
        bloc->add(LoadCustomerJobHistory{0});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::loaded);
        QVERIFY(m_jobs->queries.isEmpty());
    }

    // Toggling adds a parent that is not in the list and removes one that is. A supplier and the
    // customer itself leave the list as it was. The checks follow each event without waiting, so
    // these events must take effect within add().
    void parentsToggleAndRefuseSuppliersAndTheCustomerItself()
    {
        const Customer own = customerFixture(QStringLiteral("10001"), QStringLiteral("Selbst"));
        auto bloc = makeBloc(own);
        const Customer parent = customerFixture(QStringLiteral("10002"), QStringLiteral("Mutter"));
        Customer supplier = customerFixture(QStringLiteral("10003"), QStringLiteral("Lieferant"));
        supplier.category = Customer::supplierCategory;
        bloc->add(ToggleParentCustomer{parent});
        QCOMPARE(bloc->state().parents, QList{parent});
        bloc->add(ToggleParentCustomer{supplier});
        bloc->add(ToggleParentCustomer{own});
        QCOMPARE(bloc->state().parents, QList{parent});
        bloc->add(ToggleParentCustomer{parent});
        QVERIFY(bloc->state().parents.isEmpty());
    }

    // A code of nothing but blanks counts as empty, and an empty code is sent as no value rather
    // than as an empty text.
    void aBusinessRegistrationSavesTheCodeInsideTheRecord_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::newRow("new code") << "12345678" << std::optional<QString>(QStringLiteral("12345678"));
        QTest::newRow("empty removes it") << "" << std::optional<QString>();
        QTest::newRow("blank removes it") << "   " << std::optional<QString>();
    }

    void aBusinessRegistrationSavesTheCodeInsideTheRecord()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, sent);
        Customer stored = customerFixture(QStringLiteral("10001"), QStringLiteral("A"));
        // The record starts with a code, so an empty result shows that it was removed and not
        // merely never set.
        stored.b2bCode = QStringLiteral("87654321");
        auto bloc = makeBloc(stored);
        StateRecorder<AddCustomerBloc> recorder(*bloc);
        bloc->add(RegisterB2BCustomer{QStringLiteral("neu@example.de"), code});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::saved);
        // Unlike an edit, a registration has no initial state between loading and saved.
        QCOMPARE(addCustomerStatuses(recorder.states), (QList{AddCustomerStatus::loading, AddCustomerStatus::saved}));
        // Each entry of updates is a pair of the stored record and the changed one. Code and
        // address both have to be in the changed record of the same update.
        QCOMPARE(m_customers->updates.first().second.b2bCode, sent);
        QCOMPARE(m_customers->updates.first().second.email, QStringLiteral("neu@example.de"));
        QCOMPARE(bloc->state().customer->b2bCode, sent);
    }

    // Loads a contact first and then repeats the request without a connection, so one case shows
    // both the result and that a later failure does not remove it.
    void theLexwareContactIsLoadedOrTheMissingConnectionReported()
    {
        auto bloc = makeBloc(customerFixture(QStringLiteral("10001"), QStringLiteral("A")));
        m_customers->lexwareContact = customerFixture(QStringLiteral("10001"), QStringLiteral("Kontakt"));
        bloc->add(GetLexofficeCustomer{QStringLiteral("1db63d7c")});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::loaded);
        QCOMPARE(bloc->state().lexofficeCustomer, m_customers->lexwareContact);

        // The contact itself stays set in the repository, so the error can only come from the
        // missing connection.
        m_customers->lexwareConnected = false;
        bloc->add(GetLexofficeCustomer{QStringLiteral("1db63d7c")});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::error);
        QCOMPARE(bloc->state().message,
                 QStringLiteral("Fehler beim Laden des Lexware Office Kontakts (Verbindung zu Lexware Office nicht "
                                "eingerichtet)"));
        QVERIFY(bloc->state().messageOverride);
        // The comparison loaded before stays.
        QVERIFY(bloc->state().lexofficeCustomer);
    }

    // The contact is opened by its Lexware Office id, not by the customer number 10001. The holder
    // reports loaded once, with no loading state before it.
    void openingInLexwareOfficeUsesTheContactId()
    {
        Customer linked = customerFixture(QStringLiteral("10001"), QStringLiteral("A"));
        linked.lexwareContactId = QStringLiteral("c-1");
        auto bloc = makeBloc(linked);
        StateRecorder<AddCustomerBloc> recorder(*bloc);
        bloc->add(OpenCustomerInLexoffice{});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::loaded);
        QCOMPARE(m_customers->openedContacts, QStringList{QStringLiteral("c-1")});
        QCOMPARE(addCustomerStatuses(recorder.states), QList{AddCustomerStatus::loaded});
    }

    // The event carries no data; the number in the recorded call comes from the customer the
    // holder already has.
    void theWelcomeMailEndsInSentEmail()
    {
        auto bloc = makeBloc(customerFixture(QStringLiteral("10001"), QStringLiteral("A")));
        bloc->add(SendWelcomeEmail{});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::sentEmail);
        QCOMPARE(m_customers->script.calls, QStringList{QStringLiteral("sendB2bNotification 10001")});
    }
};

MORVANTIS_TEST(AddCustomerBlocTest)
#include "add_customer_bloc_test.moc"
