// The first synchronisation's holder against the test backend: pairing by number, what a sync
// uploads (and keeps of the local record), every local invoice compared, and failures that keep the
// rows and choices.

#include <QTest>

#include "customer_repository/api_customer_repository.h"
#include "features/settings/blocs/lexoffice_initial_sync_bloc.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "invoice_repository/api_invoice_repository.h"
#include "lexoffice_sync_records.h"
#include "support/api_test_environment.h"
#include "support/state_recorder.h"
#include "support/test_main.h"
#include "support/thread_cpu_clock.h"

using namespace settings;

class LexofficeInitialSyncBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<LexofficeInitialSyncBloc> m_bloc;

    TestBackend &backend() { return m_env->backend(); }

    // The "data"."Customer" (or "Invoice") records of the one upsert upload.
    Json uploaded(const char *kind)
    {
        const QList<BackendRequest> uploads = backend().requests("POST", QStringLiteral("/backup"));
        if (uploads.size() != 1)
            return Json();
        if (uploads.first().queryValue(QStringLiteral("mode")) != QStringLiteral("upsert"))
            return Json();
        for (const MultipartPart &part : uploads.first().multipartParts()) {
            if (part.name == QStringLiteral("file"))
                return Json::parse(part.data.toStdString())["data"][kind];
        }
        return Json();
    }

    void loadCustomers()
    {
        // Equal, differing (another street; the local one has a notice and an access code), new.
        Json localDiffering = syncCustomerJson(QStringLiteral("10002"), QStringLiteral("Alte Straße 1"), "c-2");
        localDiffering["notice"] = "Stammkunde";
        localDiffering["b2b_code"] = "12345678";
        backend().seedMany(
            QStringLiteral("customers"),
            {syncCustomerJson(QStringLiteral("10001"), QStringLiteral("Gleichweg 1"), "c-1"), localDiffering});
        Json lexDiffering = syncCustomerJson(QStringLiteral("10002"), QStringLiteral("Neue Straße 2"), "c-2");
        lexDiffering["notice"] = "aus Lexware";
        backend().seedMany(QStringLiteral("lexware-office-contacts"),
                           {syncCustomerJson(QStringLiteral("10001"), QStringLiteral("Gleichweg 1"), "c-1"),
                            lexDiffering,
                            syncCustomerJson(QStringLiteral("10003"), QStringLiteral("Neuweg 3"), "c-3")});
        m_bloc->add(lexoffice_sync::LoadCustomers{});
        QTRY_COMPARE(m_bloc->state().customers.size(), 3);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        const auto api = m_env->api();
        m_bloc = std::make_unique<LexofficeInitialSyncBloc>(
            std::make_shared<ApiCustomerRepository>(api), std::make_shared<ApiFileHandlingRepository>(api),
            std::make_shared<ApiInvoiceRepository>(api),
            [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC); });
    }
    void cleanup()
    {
        m_bloc->close();
        m_bloc.reset();
        m_env.reset();
    }

    void customersPairByNumber()
    {
        StateRecorder<LexofficeInitialSyncBloc> recorder(*m_bloc);
        loadCustomers();
        QCOMPARE(recorder.states.first().status, LexofficeInitialSyncStatus::loading);
        QCOMPARE(recorder.states.first().message,
                 QStringLiteral("Kunden werden heruntergeladen\n(Dies kann einige Minuten benötigen)"));
        const auto &rows = m_bloc->state().customers;
        QCOMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::loaded);
        QVERIFY(rows[0].isEqual && rows[0].localItem);
        QVERIFY(!rows[1].isEqual && rows[1].localItem);
        QVERIFY(!rows[2].isEqual && !rows[2].localItem);
        QCOMPARE((QList<int>{rows[0].index, rows[1].index, rows[2].index}), (QList<int>{0, 1, 2}));
        QVERIFY(rows[2].selected);
        QCOMPARE(syncCounts(rows), (SyncCounts{.added = 1, .overwritten = 1}));
        // The local side is every customer at once, without paging.
        QCOMPARE(backend().requests("GET", QStringLiteral("/customers")).last().query.isEmpty(), true);
    }

    void aSyncWritesNewAndDifferingCustomersKeepingTheLocalNumberNoticeAndCode()
    {
        loadCustomers();
        StateRecorder<LexofficeInitialSyncBloc> recorder(*m_bloc);
        m_bloc->add(lexoffice_sync::SyncCustomers{1001});
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::successCustomer);
        QCOMPARE(recorder.states[0].message, QStringLiteral("Kunden werden vorbereitet"));
        QCOMPARE(recorder.states[1].message, QStringLiteral("Kunden werden synchronisiert"));
        QVERIFY(m_bloc->state().customers.isEmpty());
        const Json records = uploaded("Customer");
        QCOMPARE(records.size(), size_t(2));
        QVERIFY(records[0]["customer_number"] == "10003"); // new ones first
        QVERIFY(records[1]["customer_number"] == "10002");
        QVERIFY(records[1]["street"] == "Neue Straße 2");
        QVERIFY(records[1]["notice"] == "Stammkunde");
        QVERIFY(records[1]["b2b_code"] == "12345678");
        QCOMPARE(backend().record(QStringLiteral("customers"), QStringLiteral("10002"))->value("street", std::string()),
                 std::string("Neue Straße 2"));
    }

    void aMissingLocalNoticeStaysMissing()
    {
        backend().seed(QStringLiteral("customers"), syncCustomerJson(QStringLiteral("7"), QStringLiteral("A")));
        Json contact = syncCustomerJson(QStringLiteral("7"), QStringLiteral("B"));
        contact["notice"] = "nur in Lexware";
        contact["b2b_code"] = "99999999";
        backend().seed(QStringLiteral("lexware-office-contacts"), contact);
        m_bloc->add(lexoffice_sync::LoadCustomers{});
        QTRY_COMPARE(m_bloc->state().customers.size(), 1);
        m_bloc->add(lexoffice_sync::SyncCustomers{1001});
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::successCustomer);
        const Json records = uploaded("Customer");
        QVERIFY(records[0]["notice"].is_null());
        QVERIFY(records[0]["b2b_code"].is_null());
    }

    void deselectedAndEqualRowsAreNeverUploaded()
    {
        loadCustomers();
        m_bloc->add(lexoffice_sync::ChangeSelection{.selected = false, .index = 1, .isCustomer = true});
        m_bloc->add(lexoffice_sync::ChangeSelection{.selected = false, .index = 2, .isCustomer = true});
        QCOMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::loaded);
        QVERIFY(!m_bloc->state().customers[1].selected && m_bloc->state().customers[0].selected);
        m_bloc->add(lexoffice_sync::SyncCustomers{1001});
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::successCustomer);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/backup")), 0);
    }

    void aFailedUploadKeepsTheRowsAndChoices()
    {
        loadCustomers();
        m_bloc->add(lexoffice_sync::ChangeSelection{.selected = false, .index = 2, .isCustomer = true});
        const QList<SyncWrapper<Customer>> before = m_bloc->state().customers;
        backend().respond("POST", QStringLiteral("/backup"), BackendResponse::error(500, QStringLiteral("voll")));
        m_bloc->add(lexoffice_sync::SyncCustomers{1001});
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::failure);
        QCOMPARE(m_bloc->state().customers, before);
        QVERIFY(m_bloc->state().message->startsWith(QStringLiteral("Fehler beim Synchronisieren der Kunden (")));
        QVERIFY(m_env->logText().contains(QStringLiteral("Error syncing customers from lexoffice")));
    }

    void everyLocalInvoiceIsCompared()
    {
        std::vector<Json> local;
        for (int i = 1; i <= 30; ++i)
            local.push_back(syncInvoiceJson(QStringLiteral("RE-%1").arg(i), 100 + i, "lx"));
        backend().seedMany(QStringLiteral("invoices"), local);
        backend().seedMany(QStringLiteral("lexware-office-invoices"),
                           {syncInvoiceJson(QStringLiteral("RE-28"), 128, "lx"),
                            syncInvoiceJson(QStringLiteral("RE-29"), 999, "lx"),
                            syncInvoiceJson(QStringLiteral("RE-40"), 40, "lx")});
        m_bloc->add(lexoffice_sync::LoadInvoices{});
        QTRY_COMPARE(m_bloc->state().invoices.size(), 3);
        const auto &rows = m_bloc->state().invoices;
        QVERIFY(rows[0].isEqual);
        QVERIFY(rows[1].localItem && !rows[1].isEqual);
        QVERIFY(!rows[2].localItem);
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/invoices")), 2);

        m_bloc->add(lexoffice_sync::SyncInvoices{1001, true});
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::successInvoice);
        const Json records = uploaded("Invoice");
        QCOMPARE(records.size(), size_t(2));
        QVERIFY(records[0]["invoice_number"] == "RE-40");
        QVERIFY(records[1]["invoice_number"] == "RE-29");
    }

    void issuedInvoicesKeepTheirSumsUnlessTheUserChoseOtherwise_data()
    {
        QTest::addColumn<bool>("overwriteIssued");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("default") << false << QStringList{QStringLiteral("RE-3"), QStringLiteral("RE-2")};
        QTest::newRow("chosen") << true
                                << QStringList{QStringLiteral("RE-3"), QStringLiteral("RE-1"), QStringLiteral("RE-2")};
    }
    void issuedInvoicesKeepTheirSumsUnlessTheUserChoseOtherwise()
    {
        QFETCH(bool, overwriteIssued);
        QFETCH(QStringList, written);
        Json draft = syncInvoiceJson(QStringLiteral("RE-2"), 200, "lx");
        draft["status"] = "draft";
        backend().seedMany(QStringLiteral("invoices"), {syncInvoiceJson(QStringLiteral("RE-1"), 100, "lx"), draft});
        Json changedDraft = syncInvoiceJson(QStringLiteral("RE-2"), 250, "lx");
        changedDraft["status"] = "draft";
        backend().seedMany(QStringLiteral("lexware-office-invoices"),
                           {syncInvoiceJson(QStringLiteral("RE-1"), 150, "lx"), changedDraft,
                            syncInvoiceJson(QStringLiteral("RE-3"), 30, "lx")});
        m_bloc->add(lexoffice_sync::LoadInvoices{});
        QTRY_COMPARE(m_bloc->state().invoices.size(), 3);
        QCOMPARE(issuedInvoicesToOverwrite(m_bloc->state().invoices), QStringList{QStringLiteral("RE-1")});

        m_bloc->add(lexoffice_sync::SyncInvoices{1001, overwriteIssued});
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::successInvoice);
        const Json records = uploaded("Invoice");
        QStringList numbers;
        for (const Json &record : records)
            numbers.append(QString::fromStdString(record["invoice_number"].get<std::string>()));
        QCOMPARE(numbers, written);
    }

    void aFailedLoadIsReported_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("customers") << true << QStringLiteral("/customers/lexware-office")
                                   << QStringLiteral("Kunden konnten nicht geladen werden ");
        QTest::newRow("invoices") << false << QStringLiteral("/invoices")
                                  << QStringLiteral("Rechnungen konnten nicht geladen werden ");
    }
    void aFailedLoadIsReported()
    {
        QFETCH(bool, customers);
        QFETCH(QString, path);
        QFETCH(QString, message);
        backend().respond("GET", path, BackendResponse::error(502, QStringLiteral("weg")));
        if (customers)
            m_bloc->add(lexoffice_sync::LoadCustomers{});
        else
            m_bloc->add(lexoffice_sync::LoadInvoices{});
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::failure);
        QVERIFY2(m_bloc->state().message->startsWith(message), qPrintable(*m_bloc->state().message));
    }

    void thousandsOfRecordsPairThroughTheirNumbers()
    {
        QList<Customer> lexware;
        QList<Customer> local;
        for (int i = 0; i < 5000; ++i) {
            Customer customer;
            customer.customerNumber = QString::number(100000 + i);
            customer.lastName = QStringLiteral("Kunde %1").arg(i);
            lexware << customer;
            if (i % 2 == 0)
                local.prepend(customer);
        }
        // Pairing by walking the other list for each record would take seconds here.
        const qint64 started = threadCpuMicroseconds();
        const QList<SyncWrapper<Customer>> rows = LexofficeInitialSyncBloc::pairCustomers(lexware, local);
        const qint64 spentMs = (threadCpuMicroseconds() - started) / 1000;
        QVERIFY2(spentMs < 200, qPrintable(QStringLiteral("%1 ms of CPU").arg(spentMs)));
        QCOMPARE(rows.size(), 5000);
        QVERIFY(rows[4].isEqual && !rows[5].localItem);
    }
};

MORVANTIS_GUILESS_TEST(LexofficeInitialSyncBlocTest)
#include "lexoffice_initial_sync_bloc_test.moc"
