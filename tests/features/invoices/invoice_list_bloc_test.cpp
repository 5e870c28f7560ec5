// The invoices page's holder on in-memory repositories: paging and its clamp, newest answer wins,
// topic reloads, the customer dialog and range prints.

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/store/fake_statistics_repository.h"
#include "invoice_test_fakes.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace invoices;

// Drives InvoiceBloc without a window: a test sets up the fakes, adds events and waits for the
// state they lead to. The invoice repository logs its calls in a script that can also stall,
// resume or fail them, so the tests compare both the resulting state and the requests behind it.
// Events are answered asynchronously, which is why checks poll with QTRY macros, and runUntilIdle
// comes before a check that nothing further has happened.
class InvoiceListBlocTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCustomerRepository> m_customers;
    std::shared_ptr<InvoiceTestInvoiceRepository> m_invoices;
    std::shared_ptr<RecordingFileOpener> m_files;

    // Shares the fakes with the bloc, so a test can still change totals, failures or files after
    // the bloc is built. It passes no statistics repository.
    std::unique_ptr<InvoiceBloc> makeBloc()
    {
        return std::make_unique<InvoiceBloc>(m_customers, m_invoices, nullptr, m_files);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so call logs, totals and
    // scripted failures start fresh.
    void init()
    {
        m_customers = std::make_shared<FakeCustomerRepository>();
        m_invoices = std::make_shared<InvoiceTestInvoiceRepository>();
        m_files = std::make_shared<RecordingFileOpener>();
    }

    void theFirstLoadAsksForTheFirstPageWithoutSearch()
    {
        m_invoices->invoices = {invoiceTestInvoice(QStringLiteral("RE-1"), 119, 19, Invoice::openStatus)};
        auto bloc = makeBloc();
        QCOMPARE(bloc->state().totalDocumentCount.value_or(0), 0);
        bloc->add(LoadInvoice{});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        // The log line has the query, a second field and the offset, parted by spaces. Both text
        // fields are empty here, which leaves three spaces before the 0.
        QCOMPARE(m_invoices->script.calls, QStringList{QStringLiteral("queryInvoices   0")});
        QCOMPARE(bloc->state().data->size(), 1);
        QCOMPARE(bloc->state().totalDocumentCount, 1);
        QCOMPARE(bloc->state().offset, 0);
    }

    // With a total of 40 and pages of 25 the last page starts at 25, so 50 falls back to 25; -25
    // rises to 0, and 25 stays as it is.
    void theOffsetIsClampedToTheLastTotal_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("beyond the total") << 50 << 25;
        QTest::newRow("negative") << -25 << 0;
        QTest::newRow("within") << 25 << 25;
    }

    void theOffsetIsClampedToTheLastTotal()
    {
        QFETCH(int, offset);
        QFETCH(int, expected);
        m_invoices->total = 40;
        auto bloc = makeBloc();
        // The clamp needs a known total, so a first load has to finish before the offset under
        // test is asked for.
        bloc->add(LoadInvoice{});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        bloc->add(LoadInvoice{.offset = offset});
        // The status is still loaded from the first answer, so the second query is awaited first;
        // otherwise the next check could pass too early.
        QTRY_COMPARE(m_invoices->queriedOffsets.size(), 2);
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        QCOMPARE(m_invoices->queriedOffsets.last(), expected);
        QCOMPARE(bloc->state().offset, expected);
    }

    void anOlderAnswerArrivingLaterIsDropped()
    {
        auto bloc = makeBloc();
        m_invoices->script.stall(QStringLiteral("queryInvoices"));
        m_invoices->invoices = {invoiceTestInvoice(QStringLiteral("RE-old"), 1, 0, Invoice::openStatus)};
        bloc->add(LoadInvoice{.query = QStringLiteral("alt")});
        // The first query has to be waiting inside the repository before the stall is lifted, or
        // it would be answered normally and nothing would arrive late.
        QTRY_COMPARE(m_invoices->script.waitingCount(), 1);
        m_invoices->script.resume(QStringLiteral("queryInvoices"));
        bloc->add(LoadInvoice{.query = QStringLiteral("neu")});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        QCOMPARE(bloc->state().query, QStringLiteral("neu"));
        // Lets the held answer for "alt" through after "neu" is already shown; runUntilIdle then
        // gives the bloc the chance to handle it, so the last check means something.
        m_invoices->script.release();
        runUntilIdle();
        QCOMPARE(bloc->state().query, QStringLiteral("neu"));
    }

    void aFailedLoadKeepsThePage()
    {
        m_invoices->invoices = {invoiceTestInvoice(QStringLiteral("RE-1"), 119, 19, Invoice::openStatus)};
        auto bloc = makeBloc();
        bloc->add(LoadInvoice{.query = QStringLiteral("RE")});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        m_invoices->script.failWith(QStringLiteral("queryInvoices"), UnknownError(500, QStringLiteral("down")));
        // This load names no query, yet after the failure the state still has "RE" along with the
        // one row loaded before.
        bloc->add(LoadInvoice{.offset = 0});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::error);
        QCOMPARE(bloc->state().data->size(), 1);
        QCOMPARE(bloc->state().query, QStringLiteral("RE"));
        QVERIFY(bloc->state().message->contains(QStringLiteral("down")));
    }

    void aTopicMessageReloadsTheCurrentPageAndClosingCancelsIt()
    {
        // A total of 60 leaves room for offset 25, so the clamp does not change the page asked for
        // below.
        m_invoices->total = 60;
        auto bloc = makeBloc();
        bloc->add(LoadInvoice{});
        bloc->add(InvoiceSubscribe{});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        bloc->add(LoadInvoice{.offset = 25, .query = QStringLiteral("Wolff")});
        QTRY_COMPARE(bloc->state().offset, 25);
        Q_EMIT m_invoices->stream.message(TopicMessage{});
        // The third call is the reload, after the first load and the search; it repeats the search
        // word and the offset of the page on show.
        QTRY_COMPARE(m_invoices->script.calls.size(), 3);
        QCOMPARE(m_invoices->script.calls.last(), QStringLiteral("queryInvoices Wolff  25"));
        bloc->close();
        // The cancellation is awaited before the second message is sent, so that message meets a
        // closed bloc.
        QTRY_VERIFY(m_invoices->script.calls.contains(QStringLiteral("cancelSubscription")));
        Q_EMIT m_invoices->stream.message(TopicMessage{});
        runUntilIdle();
        // One of the two is the search itself, the other the reload after the first message. A
        // message handled after closing would make it three.
        QCOMPARE(m_invoices->script.calls.count(QStringLiteral("queryInvoices Wolff  25")), 2);
    }

    // The figures are this year's statistics, loaded with the page and after each change of an
    // invoice; paging and searching ask for none.
    void theFiguresAreThisYearsAndFollowTheTopic()
    {
        auto statistics = std::make_shared<FakeStatisticsRepository>();
        // Built by hand because makeBloc leaves out the statistics repository that the figures
        // come from.
        auto bloc = std::make_unique<InvoiceBloc>(m_customers, m_invoices, nullptr, m_files, statistics);
        bloc->add(LoadInvoice{});
        bloc->add(InvoiceSubscribe{});
        const int year = QDate::currentDate().year();
        // The second argument goes with the number of the load: 1 for the figures that come with
        // the page, 2 for those after the topic message.
        QTRY_COMPARE(bloc->state().figures, FakeStatisticsRepository::documentOf(year, 1));
        QCOMPARE(bloc->state().status, InvoiceStatus::loaded);
        bloc->add(LoadInvoice{.query = QStringLiteral("Wolff")});
        bloc->add(LoadInvoice{.offset = 25});
        // Three list queries, the first load, the search and the paging, stand against a single
        // load of the statistics.
        QTRY_COMPARE(m_invoices->script.calls.size(), 3);
        runUntilIdle();
        QCOMPARE(statistics->loads, 1);
        Q_EMIT m_invoices->stream.message(TopicMessage{});
        QTRY_COMPARE(bloc->state().figures, FakeStatisticsRepository::documentOf(year, 2));
        QCOMPARE(statistics->script.calls,
                 QStringList(2, QStringLiteral("loadStatisticDocument ") + QString::number(year)));
    }

    void aTappedCustomerIsLoadedForItsDialog()
    {
        m_customers->customers = {invoiceTestCustomer(QStringLiteral("10014"))};
        auto bloc = makeBloc();
        bloc->add(LoadInvoice{});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        // Attached after the list has loaded, so the first state it records is the loading state
        // of the customer lookup.
        StateRecorder recorder(*bloc);
        bloc->add(InvoiceLoadCustomerDialog{QStringLiteral("10014")});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::openCustomerDialog);
        QCOMPARE(recorder.states.first().status, InvoiceStatus::loading);
        QCOMPARE(bloc->state().customerDialogData, m_customers->customers.first());
        // The next list load also clears the customer, so the data of a dialog already shown does
        // not linger in the state.
        bloc->add(LoadInvoice{});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        QVERIFY(!bloc->state().customerDialogData);
        m_customers->script.failWith(QStringLiteral("getCustomerByNumber"), NotFoundError(QStringLiteral("weg")));
        bloc->add(InvoiceLoadCustomerDialog{QStringLiteral("10014")});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::error);
        QVERIFY(bloc->state().message->contains(QStringLiteral("weg")));
    }

    void aRangeIsPrintedOrExported()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file needs some content, as an empty result is reported as an error further down.
        file.write("%PDF-1.4\n");
        file.close();
        auto bloc = makeBloc();
        const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
        // The end is the last millisecond of 13 March, so the whole day lies in the range.
        const QDateTime end(QDate(2025, 3, 13), QTime(23, 59, 59, 999));

        m_invoices->pdfFile = pdf;
        // The fourth flag chooses between PDF and CSV; the third reaches the PDF request as its
        // last field, logged as 1.
        bloc->add(PrintInvoices{start, end, true, false});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        QCOMPARE(m_files->opened, QStringList{pdf});
        QVERIFY(m_invoices->script.calls.last().startsWith(QStringLiteral("getInvoicesPdf 2025-03-01T00:00:00")));
        QVERIFY(m_invoices->script.calls.last().endsWith(QStringLiteral(" 1")));

        // From here the expected status alternates between error and loaded, so a wait cannot pass
        // on the status left by the step before.
        m_invoices->pdfFile.clear();
        bloc->add(PrintInvoices{start, end, false, false});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::error);
        QCOMPARE(bloc->state().message, QStringLiteral("Fehler beim Erstellen der PDF (Datei ist leer)"));

        bloc->add(PrintInvoices{start, end, true, true});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        QVERIFY(m_invoices->script.calls.last().startsWith(QStringLiteral("downloadCsv")));

        // The count is taken before the reversed range is sent; it has to stay the same, which
        // shows that the range is refused before a request goes out.
        const int requests = static_cast<int>(m_invoices->script.calls.size());
        bloc->add(PrintInvoices{end, start, false, false});
        QTRY_COMPARE(bloc->state().status, InvoiceStatus::error);
        QCOMPARE(m_invoices->script.calls.size(), requests);
    }
};

MORVANTIS_GUILESS_TEST(InvoiceListBlocTest)
#include "invoice_list_bloc_test.moc"
