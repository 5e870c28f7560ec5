// The invoice editor's holder on the REST repositories against the test backend: a save the backend
// refuses keeps the invoice for a second try, which creates it once; payments reach the backend with
// their close flag.

#include <QTest>

#include "customer_repository/api_customer_repository.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "invoice_repository/api_invoice_repository.h"
#include "invoice_test_fakes.h"
#include "part_repository/api_part_repository.h"
#include "record_helpers/money_sums.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_backend.h"
#include "support/test_main.h"

using namespace invoices;

using namespace add_invoice;

class AddInvoiceAgainstBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_env->backend().seed(QStringLiteral("customers"), {{"customer_number", "10014"},
                                                            {"salutation", "Frau"},
                                                            {"first_name", "Hanna"},
                                                            {"last_name", "Wolff"},
                                                            {"company", ""},
                                                            {"street", "Kastanienallee 12"},
                                                            {"plz", "10435"},
                                                            {"city", "Berlin"},
                                                            {"email", ""},
                                                            {"mobile", ""},
                                                            {"telephone", ""},
                                                            {"category", "person"},
                                                            {"version", 1},
                                                            {"parents", Json::array()}});
    }
    void cleanup() { m_env.reset(); }

    void aRefusedSaveCanBeRepeatedAndThePaymentClosesTheInvoice()
    {
        auto customers = std::make_shared<ApiCustomerRepository>(m_env->api());
        auto invoices = std::make_shared<ApiInvoiceRepository>(m_env->api());
        AddInvoiceBloc bloc(false, customers, invoices, nullptr, std::make_shared<ApiPartRepository>(m_env->api()),
                            std::make_shared<RecordingFileOpener>());
        const Customer customer = await(customers->getCustomerByNumber(QStringLiteral("10014")));
        bloc.add(LoadInvoiceById{.customer = customer,
                                 .invoicePositions = QList<InvoicePosition>{invoiceTestLine(10, 1, 119)}});
        QTRY_COMPARE(bloc.state().status, AddInvoiceStatus::loaded);

        m_env->backend().respond("POST", QStringLiteral("/invoices"),
                                 BackendResponse::error(400, QStringLiteral("Rechnungsnummernkreis fehlt")), 1);
        bloc.add(AddInvoice{});
        QTRY_COMPARE(bloc.state().status, AddInvoiceStatus::error);
        QVERIFY(bloc.state().message->contains(QStringLiteral("Rechnungsnummernkreis fehlt")));
        QVERIFY(!bloc.state().invoice);
        QCOMPARE(bloc.state().positions.size(), 1);

        bloc.add(AddInvoice{});
        QTRY_COMPARE(bloc.state().status, AddInvoiceStatus::saved);
        QCOMPARE(m_env->backend().records(QStringLiteral("invoices")).size(), size_t(1));
        const Invoice stored = *bloc.state().invoice;
        QCOMPARE(stored.sumGross, 119.0);

        InvoicePayment payment;
        payment.date = QDateTime::currentDateTime();
        payment.amount = 119;
        payment.paymentMethod = QStringLiteral("Bar");
        bloc.add(AddInvoicePayment{payment, true});
        QTRY_COMPARE(bloc.state().invoice->status, Invoice::paidStatus);
        const BackendRequest paid =
            m_env->backend().requests("POST", QStringLiteral("/invoices/add-payment/") + stored.invoiceNumber).first();
        QCOMPARE(paid.queryValue(QStringLiteral("close")), QStringLiteral("true"));
        QCOMPARE(invoiceOpenAmount(*bloc.state().invoice), 0.0);
    }
};

MORVANTIS_TEST(AddInvoiceAgainstBackendTest)
#include "add_invoice_against_backend_test.moc"
