// The invoice editor's holder on in-memory repositories: what it loads, what a new invoice is created
// with, the notices it leads to, and payments that go one after the other.

#include <QTest>

#include "api_repository/api_error.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "invoice_test_fakes.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace invoices;

using namespace add_invoice;

namespace {

QList<AddInvoiceStatus> addInvoiceStatuses(const QList<AddInvoiceState> &states)
{
    QList<AddInvoiceStatus> statuses;
    for (const AddInvoiceState &state : states)
        statuses << state.status;
    return statuses;
}

const QDateTime addInvoiceTestNow(QDate(2025, 3, 13), QTime(9, 15));

} // namespace

class AddInvoiceBlocTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCustomerRepository> m_customers;
    std::shared_ptr<InvoiceTestInvoiceRepository> m_invoices;
    std::shared_ptr<InvoiceTestPartRepository> m_parts;
    std::shared_ptr<RecordingFileOpener> m_files;

    std::unique_ptr<AddInvoiceBloc> makeBloc(bool b2b = false)
    {
        return std::make_unique<AddInvoiceBloc>(b2b, m_customers, m_invoices, nullptr, m_parts, m_files,
                                                [] { return addInvoiceTestNow; });
    }

    // A new invoice with a customer and two lines, ready to save.
    std::unique_ptr<AddInvoiceBloc> composedBloc(const Customer &customer, QList<InvoicePayment> payments = {})
    {
        auto bloc = makeBloc();
        bloc->add(LoadInvoiceById{.customer = customer,
                                  .invoicePositions =
                                      QList<InvoicePosition>{invoiceTestLine(10, 1, 119), invoiceTestLine(20, 2, 10)},
                                  .invoicePayments = payments,
                                  .invoiceText = QStringLiteral("Danke")});
        [&] {
            QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        }();
        return bloc;
    }

private Q_SLOTS:
    void init()
    {
        m_customers = std::make_shared<FakeCustomerRepository>();
        m_invoices = std::make_shared<InvoiceTestInvoiceRepository>();
        m_parts = std::make_shared<InvoiceTestPartRepository>();
        m_files = std::make_shared<RecordingFileOpener>();
    }

    void openingWithARecordFetchesTheStoredInvoiceAgain()
    {
        Invoice stored = invoiceTestInvoice(QStringLiteral("RE-7"), 119, 19, Invoice::openStatus);
        stored.vatId = QStringLiteral("DE123");
        stored.jobs = {QStringLiteral("4711")};
        m_invoices->stored.insert(stored.invoiceNumber, stored);
        Invoice changedCopy = stored;
        changedCopy.sumGross = 1;
        auto bloc = makeBloc();
        StateRecorder recorder(*bloc);
        bloc->add(LoadInvoiceById{.invoice = changedCopy});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        QCOMPARE(m_invoices->script.calls, QStringList{QStringLiteral("getInvoiceByNumber RE-7")});
        QCOMPARE(addInvoiceStatuses(recorder.states), (QList{AddInvoiceStatus::loading, AddInvoiceStatus::loaded}));
        QCOMPARE(bloc->state().invoice, stored);
        QCOMPARE(bloc->state().controllers.vatId->text(), QStringLiteral("DE123"));
        QCOMPARE(bloc->state().controllers.customer->text(), stored.customer->toString());
        QCOMPARE(bloc->state().jobNumbers, stored.jobs);
    }

    void aFailedLoadSaysSoInFull()
    {
        m_invoices->script.failWith(QStringLiteral("getInvoiceByNumber"),
                                    NotFoundError(QStringLiteral("Record not found"), {}));
        auto bloc = makeBloc();
        bloc->add(LoadInvoiceById{.invoiceId = QStringLiteral("RE-404")});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::error);
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Fehler beim Laden der Rechnung ")));
        QVERIFY(bloc->state().messageOverride);
        QVERIFY(!bloc->state().invoice);
    }

    void prefillTakesPositionsAndOnlyWithThemTheRest_data()
    {
        QTest::addColumn<bool>("withPositions");
        QTest::addColumn<bool>("withCustomer");
        QTest::newRow("positions without customer") << true << false;
        QTest::newRow("positions with customer") << true << true;
        QTest::newRow("customer, text and payments without positions") << false << true;
    }

    void prefillTakesPositionsAndOnlyWithThemTheRest()
    {
        QFETCH(bool, withPositions);
        QFETCH(bool, withCustomer);
        const Customer customer = invoiceTestCustomer(QStringLiteral("10014"));
        InvoicePayment down;
        down.amount = 50;
        down.paymentMethod = QStringLiteral("Bar");
        LoadInvoiceById event{.jobNumbers = QStringList{QStringLiteral("4711")},
                              .invoicePayments = QList<InvoicePayment>{down},
                              .invoiceText = QStringLiteral("Danke")};
        if (withCustomer)
            event.customer = customer;
        if (withPositions)
            event.invoicePositions = QList<InvoicePosition>{invoiceTestLine(10, 1, 50)};
        auto bloc = makeBloc();
        bloc->add(event);
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        const AddInvoiceState &state = bloc->state();
        QCOMPARE(state.positions.size(), withPositions ? 1 : 0);
        QCOMPARE(state.customer.has_value(), withPositions && withCustomer);
        QCOMPARE(state.controllers.customer->text(), withPositions && withCustomer ? customer.toString() : QString());
        QCOMPARE(state.controllers.footer->text(), withPositions ? QStringLiteral("Danke") : QString());
        QCOMPARE(state.initialPayments.size(), withPositions ? 1 : 0);
        QCOMPARE(state.jobNumbers.size(), withPositions ? 1 : 0);
        QVERIFY(!state.b2b);
        QCOMPARE(state.date, addInvoiceTestNow);
        QVERIFY(m_invoices->script.calls.isEmpty());
    }

    void aChosenCustomerDecidesTheBusinessFlag_data()
    {
        QTest::addColumn<bool>("customerHasCode");
        QTest::addColumn<bool>("eventB2b");
        QTest::addColumn<bool>("expected");
        QTest::newRow("code, flag false") << true << false << true;
        QTest::newRow("no code, flag true") << false << true << false;
    }

    void aChosenCustomerDecidesTheBusinessFlag()
    {
        QFETCH(bool, customerHasCode);
        QFETCH(bool, eventB2b);
        QFETCH(bool, expected);
        auto bloc = makeBloc(!expected);
        bloc->add(
            ChangeData{.customer = invoiceTestCustomer(QStringLiteral("1"), {}, customerHasCode), .b2b = eventB2b});
        QCOMPARE(bloc->state().b2b, expected);
        QCOMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        bloc->add(ChangeData{.customer = cleared, .b2b = !expected});
        QVERIFY(!bloc->state().customer);
        QCOMPARE(bloc->state().b2b, !expected);
    }

    void switchingTheDeliveryDateOffClearsIt()
    {
        auto bloc = makeBloc();
        const QDateTime delivery(QDate(2025, 3, 20), QTime(0, 0));
        bloc->add(ChangeData{.enableDeliveryDate = true, .deliveryDate = delivery});
        QCOMPARE(bloc->state().deliveryDate, delivery);
        bloc->add(ChangeData{.enableDeliveryDate = false, .deliveryDate = delivery});
        QVERIFY(!bloc->state().deliveryDate);
        QVERIFY(!bloc->state().enableDeliveryDate);
        bloc->add(ChangeData{.enableDeliveryDate = true});
        QVERIFY(!bloc->state().deliveryDate);
    }

    void linesAreAppendedReplacedAndRemovedInIndexOrder()
    {
        auto bloc = makeBloc();
        bloc->add(EditPosition{invoiceTestLine(20, 1, 5)});
        bloc->add(EditPosition{invoiceTestLine(10, 1, 6)});
        QCOMPARE(bloc->state().positions.at(0).invoicePositionIndex, 10);
        bloc->add(EditPosition{invoiceTestLine(30, 3, 7), 0});
        QCOMPARE(bloc->state().positions.at(0).invoicePositionIndex, 20);
        QCOMPARE(bloc->state().positions.at(1).invoicePositionIndex, 30);
        bloc->add(ChangeData{.date = addInvoiceTestNow});
        const AddInvoiceStatus before = bloc->state().status;
        bloc->add(RemovePosition{1});
        QCOMPARE(bloc->state().positions.size(), 1);
        QCOMPARE(bloc->state().status, before);
    }

    // The backend mails a new invoice to a customer with an e-mail address by itself: the save reports
    // that mail, so that nobody sends it again.
    void savingCreatesTheComposedInvoiceAndReportsTheMail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QList<AddInvoiceStatus>>("statuses");
        const auto saved = QList{AddInvoiceStatus::loading, AddInvoiceStatus::saved};
        const auto mailed = QList{AddInvoiceStatus::loading, AddInvoiceStatus::saved, AddInvoiceStatus::send};
        QTest::newRow("no e-mail address") << QString() << false << saved;
        QTest::newRow("e-mail address") << QStringLiteral("a@b.de") << false << mailed;
        QTest::newRow("draft") << QStringLiteral("a@b.de") << true << mailed;
    }

    void savingCreatesTheComposedInvoiceAndReportsTheMail()
    {
        QFETCH(QString, email);
        QFETCH(bool, draft);
        QFETCH(QList<AddInvoiceStatus>, statuses);
        const Customer customer = invoiceTestCustomer(QStringLiteral("10014"), email);
        InvoicePayment down;
        down.amount = 20;
        auto bloc = composedBloc(customer, {down});
        bloc->state().controllers.vatId->setText(QStringLiteral("DE999"));
        bloc->add(ChangeData{.enableDeliveryDate = true, .deliveryDate = addInvoiceTestNow.addDays(2)});
        InvoiceData returned;
        returned.invoiceNumber = QStringLiteral("RE-1001");
        returned.customer = customer;
        returned.status = draft ? Invoice::draftStatus : Invoice::openStatus;
        m_invoices->created = Invoice(returned);
        StateRecorder recorder(*bloc);
        bloc->add(AddInvoice{.draft = draft, .lexwareConnected = false});
        QTRY_COMPARE(addInvoiceStatuses(recorder.states), statuses);
        QCOMPARE(m_invoices->sentDrafts, QList<bool>{draft});
        const Invoice sent = m_invoices->sentInvoices.constFirst();
        QVERIFY(sent.invoiceNumber.isEmpty());
        QCOMPARE(sent.customer, customer);
        QCOMPARE(sent.vatId, QStringLiteral("DE999"));
        QCOMPARE(sent.footer, QStringLiteral("Danke"));
        QCOMPARE(sent.status, Invoice::openStatus);
        QCOMPARE(sent.positions.size(), 2);
        QCOMPARE(sent.payments, QList<InvoicePayment>{down});
        QCOMPARE(sent.deliveryDate, addInvoiceTestNow.addDays(2));
        QCOMPARE(sent.sumGross, 0.0);
        QCOMPARE(bloc->state().invoice->invoiceNumber, QStringLiteral("RE-1001"));
        QVERIFY(bloc->state().initialPayments.isEmpty());
    }

    void withLexwareOfficeTheHandedOverPaymentsStayOut()
    {
        InvoicePayment down;
        down.amount = 20;
        auto bloc = composedBloc(invoiceTestCustomer(QStringLiteral("1")), {down});
        bloc->add(AddInvoice{.draft = false, .lexwareConnected = true});
        QTRY_COMPARE(m_invoices->sentInvoices.size(), 1);
        QVERIFY(m_invoices->sentInvoices.constFirst().payments.isEmpty());
    }

    void aFailedSaveKeepsEverythingAndCanBeRepeated()
    {
        m_invoices->script.failWith(QStringLiteral("createInvoice"),
                                    BadRequestError(QStringLiteral("customer missing"), {}));
        auto bloc = composedBloc(invoiceTestCustomer(QStringLiteral("1")));
        bloc->add(AddInvoice{});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::error);
        QVERIFY(!bloc->state().messageOverride);
        QVERIFY(bloc->state().message->contains(QStringLiteral("customer missing")));
        QCOMPARE(bloc->state().positions.size(), 2);
        QVERIFY(bloc->state().customer);
        QCOMPARE(bloc->state().controllers.footer->text(), QStringLiteral("Danke"));
        m_invoices->script.succeed(QStringLiteral("createInvoice"));
        bloc->add(AddInvoice{});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::saved);
        QCOMPARE(m_invoices->sentInvoices.size(), 2);
    }

    void aSecondSaveWhileTheFirstRunsIsIgnored()
    {
        m_invoices->script.stall(QStringLiteral("createInvoice"));
        auto bloc = composedBloc(invoiceTestCustomer(QStringLiteral("1")));
        bloc->add(AddInvoice{});
        bloc->add(AddInvoice{});
        QTRY_COMPARE(m_invoices->script.waitingCount(), 1);
        m_invoices->script.release();
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::saved);
        QCOMPARE(m_invoices->sentInvoices.size(), 1);
    }

    void withoutACustomerNothingIsCreated()
    {
        auto bloc = makeBloc();
        bloc->add(LoadInvoiceById{.invoicePositions = QList<InvoicePosition>{invoiceTestLine(10, 1, 5)}});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        bloc->add(AddInvoice{});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::error);
        QVERIFY(m_invoices->sentInvoices.isEmpty());
    }

    void mailingAgainOnlyForAFinalInvoiceWithAnAddress_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("sent");
        QTest::newRow("open with address") << Invoice::openStatus << QStringLiteral("a@b.de") << true;
        QTest::newRow("draft") << Invoice::draftStatus << QStringLiteral("a@b.de") << false;
        QTest::newRow("no address") << Invoice::openStatus << QString() << false;
    }

    void mailingAgainOnlyForAFinalInvoiceWithAnAddress()
    {
        QFETCH(QString, status);
        QFETCH(QString, email);
        QFETCH(bool, sent);
        Invoice stored = invoiceTestInvoice(QStringLiteral("RE-5"), 50, 0, status);
        stored.customer->email = email;
        m_invoices->stored.insert(stored.invoiceNumber, stored);
        auto bloc = makeBloc();
        bloc->add(LoadInvoiceById{.invoiceId = stored.invoiceNumber});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        StateRecorder recorder(*bloc);
        bloc->add(SendInvoiceEmail{});
        QTRY_COMPARE(recorder.states.size(), 2);
        QCOMPARE(recorder.states.last().status, sent ? AddInvoiceStatus::send : AddInvoiceStatus::loaded);
        QCOMPARE(m_invoices->script.calls.contains(QStringLiteral("sendNotification RE-5")), sent);
    }

    void tillPaymentsGoOneAfterTheOtherAndOnlyTheLastCloses()
    {
        const Invoice stored = invoiceTestInvoice(QStringLiteral("RE-9"), 50, 0, Invoice::openStatus);
        m_invoices->stored.insert(stored.invoiceNumber, stored);
        auto bloc = makeBloc();
        bloc->add(LoadInvoiceById{.invoiceId = stored.invoiceNumber});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        m_invoices->script.stall(QStringLiteral("addInvoicePayment"));
        InvoicePayment card;
        card.amount = 30;
        card.paymentMethod = QStringLiteral("Karte");
        InvoicePayment cash;
        cash.amount = 20;
        cash.paymentMethod = QStringLiteral("Bar");
        bloc->add(AddInvoicePayments{{AddInvoicePayment{card, false}, AddInvoicePayment{cash, true}}});
        QTRY_COMPARE(m_invoices->script.waitingCount(), 1);
        runUntilIdle();
        QCOMPARE(m_invoices->payments.size(), 1);
        m_invoices->script.resume(QStringLiteral("addInvoicePayment"));
        m_invoices->script.release();
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::saved);
        QCOMPARE(m_invoices->script.calls.mid(1), (QStringList{QStringLiteral("addInvoicePayment RE-9 Karte open"),
                                                               QStringLiteral("addInvoicePayment RE-9 Bar close")}));
        QCOMPARE(bloc->state().invoice->status, Invoice::paidStatus);
        QCOMPARE(bloc->state().invoice->payments.size(), 2);
    }

    void aFailedPaymentStopsTheRestAndSaysSo()
    {
        const Invoice stored = invoiceTestInvoice(QStringLiteral("RE-9"), 50, 0, Invoice::openStatus);
        m_invoices->stored.insert(stored.invoiceNumber, stored);
        auto bloc = makeBloc();
        bloc->add(LoadInvoiceById{.invoiceId = stored.invoiceNumber});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        m_invoices->script.failWith(QStringLiteral("addInvoicePayment"),
                                    UnknownError(500, QStringLiteral("kaputt"), {}));
        bloc->add(AddInvoicePayments{
            {AddInvoicePayment{InvoicePayment{}, false}, AddInvoicePayment{InvoicePayment{}, true}}});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::error);
        QCOMPARE(m_invoices->payments.size(), 1);
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Fehler beim Speichern der Zahlung (")));
        QCOMPARE(bloc->state().invoice, stored);
    }

    void cancellingAndPrintingWorkOnTheStoredInvoice()
    {
        const Invoice stored = invoiceTestInvoice(QStringLiteral("RE-3"), 50, 0, Invoice::openStatus);
        m_invoices->stored.insert(stored.invoiceNumber, stored);
        m_invoices->pdfFile = QStringLiteral("/tmp/RE-3.pdf");
        auto bloc = makeBloc();
        bloc->add(LoadInvoiceById{.invoiceId = stored.invoiceNumber});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        bloc->add(GenerateInvoicePdf{true});
        QTRY_VERIFY(m_invoices->script.calls.contains(QStringLiteral("getInvoicePdf RE-3 1")));
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::error); // the fake's path holds no PDF
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Fehler beim Erstellen der PDF (")));
        bloc->add(StornoInvoice{});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::saved);
        QCOMPARE(bloc->state().invoice->status, Invoice::stornoStatus);
    }
};

MORVANTIS_GUILESS_TEST(AddInvoiceBlocTest)
#include "add_invoice_bloc_test.moc"
