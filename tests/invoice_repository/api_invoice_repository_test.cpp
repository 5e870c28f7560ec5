#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "../repository_support/failure_text.h"
#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "invoice_repository/api_invoice_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

Json invoiceJson(const char *number, const char *jobNumber = "1001", const char *status = "open")
{
    return Json{{"invoice_number", number},
                {"date", "2026-03-01T10:00:00.000Z"},
                {"customer", {{"customer_number", "K-5"}, {"first_name", "Anna"}, {"last_name", "Berg"}}},
                {"sum_gross", 119},
                {"sum_net", 100},
                {"b2b", false},
                {"status", status},
                {"jobs", Json::array({{{"job_number", jobNumber}}})}};
}

Invoice newInvoice()
{
    InvoiceData data;
    data.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    data.status = Invoice::openStatus;
    data.jobs = {QStringLiteral("1001")};
    data.sumGross = 119;
    data.sumNet = 100;
    return Invoice(data);
}

} // namespace

class ApiInvoiceRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_opened.clear();
        m_repository = std::make_unique<ApiInvoiceRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryPathIsExact_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<QString>>("jobNumber");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("path");
        QTest::newRow("job 1001 on the second page") << "" << std::optional<QString>(QStringLiteral("1001")) << 25
                                                     << "/invoices?take=25&skip=25&all=&jobNumber=1001";
        QTest::newRow("empty job number sends no key")
            << "" << std::optional<QString>(QString()) << 0 << "/invoices?take=25&skip=0&all=";
        QTest::newRow("search text as one value")
            << "Müller & Söhne #1" << std::optional<QString>() << 0
            << "/invoices?take=25&skip=0&all=M%C3%BCller%20%26%20S%C3%B6hne%20%231";
        QTest::newRow("job number encoded") << "" << std::optional<QString>(QStringLiteral("10 01&x")) << 0
                                            << "/invoices?take=25&skip=0&all=&jobNumber=10%2001%26x";
    }
    void queryPathIsExact()
    {
        QFETCH(QString, search);
        QFETCH(std::optional<QString>, jobNumber);
        QFETCH(int, offset);
        QFETCH(QString, path);
        QCOMPARE(ApiInvoiceRepository::queryPath(search, jobNumber, offset), path);
        await(m_repository->queryInvoices(search, jobNumber, offset));
        const BackendRequest sent = m_env->backend().requests("GET", QStringLiteral("/invoices")).first();
        QCOMPARE(sent.queryValue(QStringLiteral("all")), search);
        QCOMPARE(sent.queryValue(QStringLiteral("jobNumber")), jobNumber.value_or(QString()));
    }

    void queryByJobListsThatJobsInvoices()
    {
        m_env->backend().seed(QStringLiteral("invoices"), invoiceJson("RE-1", "1001", "paidoff"));
        m_env->backend().seed(QStringLiteral("invoices"), invoiceJson("RE-2", "1002"));
        const auto [count, invoices] = await(m_repository->queryInvoices(QString(), QStringLiteral("1001")));
        QCOMPARE(count, 1);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().invoiceNumber, QStringLiteral("RE-1"));
        QCOMPARE(invoices.first().status, QStringLiteral("paid"));
    }

    void oneUnreadableInvoiceFailsThePage()
    {
        Json broken = invoiceJson("RE-2");
        broken["date"] = "gestern";
        m_env->backend().respond(
            "GET", QStringLiteral("/invoices"),
            BackendResponse::json({{"entities", Json::array({invoiceJson("RE-1"), broken})}, {"count", 2}}));
        const QString text = failureText(awaitFailure(m_repository->queryInvoices(QString())));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse invoice data: ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("date")));
    }

    void singleInvoiceIsReadByItsEncodedNumber()
    {
        m_env->backend().seed(QStringLiteral("invoices"), invoiceJson("RE/1 2"));
        const Invoice invoice = await(m_repository->getInvoiceByNumber(QStringLiteral("RE/1 2")));
        QCOMPARE(invoice.invoiceNumber, QStringLiteral("RE/1 2"));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.segments, (QStringList{QStringLiteral("invoices"), QStringLiteral("RE/1 2")}));
        QVERIFY(failedWith<NotFoundError>(awaitFailure(m_repository->getInvoiceByNumber(QStringLiteral("RE-9")))));
    }

    void createSendsTheStatusTheDraftFlagAsksFor_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("status");
        QTest::newRow("draft") << true << "draft";
        QTest::newRow("final") << false << "open";
    }
    void createSendsTheStatusTheDraftFlagAsksFor()
    {
        QFETCH(bool, draft);
        QFETCH(QString, status);
        const Invoice created = await(m_repository->createInvoice(newInvoice(), draft));
        const BackendRequest sent = m_env->backend().requests("POST", QStringLiteral("/invoices")).first();
        COMPARE_JSON(sent.json()["status"], status.toStdString());
        QVERIFY(!sent.json().contains("customer"));
        QCOMPARE(created.status, status);
        QVERIFY(!created.invoiceNumber.isEmpty());
    }

    void stornoAndPaymentsUseTheirPaths()
    {
        m_env->backend().seed(QStringLiteral("invoices"), invoiceJson("RE-1"));
        const Invoice cancelled = await(m_repository->stornoInvoice(QStringLiteral("RE-1")));
        QCOMPARE(cancelled.status, Invoice::stornoStatus);
        QVERIFY(cancelled.stornoDate.has_value());
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/invoices/storno/RE-1"));

        m_env->backend().seed(QStringLiteral("invoices"), invoiceJson("RE-2"));
        InvoicePayment payment;
        payment.date = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        payment.amount = 50;
        payment.paymentMethod = QStringLiteral("Bar");
        const Invoice partly = await(m_repository->addInvoicePayment(QStringLiteral("RE-2"), payment, false));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/invoices/add-payment/RE-2"));
        QCOMPARE(sent.query.query(QUrl::FullyEncoded), QStringLiteral("close=false"));
        COMPARE_JSON(sent.json()["reference_domain"], "MANUAL");
        QVERIFY(!sent.json().contains("invoice_payment_id"));
        QCOMPARE(partly.status, Invoice::openStatus);
        QCOMPARE(partly.claimed, 50.0);
        QCOMPARE(partly.payments.first().invoicePaymentId, QStringLiteral("pay-1"));

        const Invoice settled = await(m_repository->addInvoicePayment(QStringLiteral("RE-2"), payment, true));
        QCOMPARE(m_env->backend().requests().last().queryValue(QStringLiteral("close")), QStringLiteral("true"));
        QCOMPARE(settled.status, Invoice::paidStatus);
    }

    void notificationDoesNotReadTheAnswer()
    {
        m_env->backend().respond("POST", QStringLiteral("/invoices/notification/RE-1"), BackendResponse::empty(200));
        await(m_repository->sendNotification(newInvoice().copyWith(QStringLiteral("RE-1"))));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/invoices/notification/RE-1"));
        QVERIFY(failedWith<NotFoundError>(
            awaitFailure(m_repository->sendNotification(newInvoice().copyWith(QStringLiteral("RE-9"))))));
    }

    void documentsAreDownloadedWithTheLetterheadFlag()
    {
        const QString single = await(m_repository->getInvoicePdf(QStringLiteral("RE-1"), true));
        BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/invoices/invoice-pdf/RE-1"));
        QCOMPARE(sent.query.query(QUrl::FullyEncoded), QStringLiteral("bg=true"));
        QFile file(single);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));

        await(m_repository->getInvoicesPdf(QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                           QDateTime(QDate(2026, 3, 31), QTime(23, 59), Qt::UTC), false));
        sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/invoices/invoice-pdf/date-range"));
        QCOMPARE(sent.queryValue(QStringLiteral("after")), QStringLiteral("2026-03-01T00:00:00.000"));
        QCOMPARE(sent.queryValue(QStringLiteral("before")), QStringLiteral("2026-03-31T23:59:00.000Z"));
        QCOMPARE(sent.queryValue(QStringLiteral("bg")), QStringLiteral("false"));
    }

    void csvExportSendsThePeriod()
    {
        await(m_repository->downloadCsv(QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                        QDateTime(QDate(2026, 1, 31), QTime(23, 59))));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/exports/csv/invoice"));
        QCOMPARE(sent.queryValue(QStringLiteral("start")), QStringLiteral("2026-01-01T00:00:00.000"));
        QCOMPARE(sent.queryValue(QStringLiteral("end")), QStringLiteral("2026-01-31T23:59:00.000"));
    }

    void accountingOverviewsAreListed()
    {
        m_env->backend().seed(QStringLiteral("lexware-office-invoices"), invoiceJson("RE-7"));
        const auto [count, invoices] = await(m_repository->listLexofficeInvoiceOverviews());
        QCOMPARE(count, 1);
        QCOMPARE(invoices.first().invoiceNumber, QStringLiteral("RE-7"));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/invoices/lexware-office"));
    }

    void openingInTheAccountingServiceNeedsItsConnection()
    {
        await(m_repository->openInvoiceInLexoffice(QStringLiteral("lx-9")));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] error opening the invoice in lexoffice")));

        ApiInvoiceRepository connected(m_env->api(), QStringLiteral("app.lexware.example"), [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
        await(connected.openInvoiceInLexoffice(QStringLiteral("lx/9 a")));
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://app.lexware.example/permalink/invoices/view/lx%2F9%20a"));
    }

    void topicCarriesInvoicesAndSkipsUnreadableOnes()
    {
        QSignalSpy messages(m_repository->invoice(), &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("invoices")));
        m_env->backend().publish(QStringLiteral("invoices"), QStringLiteral("update"), Json{{"status", "open"}});
        m_env->backend().publish(QStringLiteral("invoices"), QStringLiteral("update"),
                                 invoiceJson("RE-3", "1001", "paidoff"));
        QTRY_COMPARE(messages.count(), 1);
        const TopicMessage message = messages.first().first().value<TopicMessage>();
        QCOMPARE(message.event, QStringLiteral("update"));
        QCOMPARE(message.record<Invoice>().status, Invoice::paidStatus);
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse invoice update")));
        await(m_repository->cancelSubscription());
        QTRY_COMPARE(m_env->backend().openWebSocketCount(), 0);
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiInvoiceRepository> m_repository;
    QList<QUrl> m_opened;
};

MORVANTIS_GUILESS_TEST(ApiInvoiceRepositoryTest)
#include "api_invoice_repository_test.moc"
