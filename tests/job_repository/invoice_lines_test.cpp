#include <QTest>

#include "job_repository/job_repository.h"
#include "support/test_main.h"

namespace {

const Tax tax{19, QStringLiteral("t19")};

Error error(int index, const char *name)
{
    return Error{index, QString::fromUtf8(name), std::nullopt};
}

Device phone(QList<ErrorPrice> prices)
{
    Device device;
    device.group = QStringLiteral("Smartphone");
    device.model = QStringLiteral("X1");
    device.manufacturer.name = QStringLiteral("Acme");
    device.errorPrices = std::move(prices);
    return device;
}

Job job(const char *number, std::optional<Device> device, QList<Error> errors)
{
    JobData data;
    data.jobNumber = QString::fromLatin1(number);
    data.serialNumber = QStringLiteral("IMEI-") + data.jobNumber;
    data.device = std::move(device);
    data.errors = std::move(errors);
    CustomerData customer;
    customer.firstName = QStringLiteral("Anna");
    customer.lastName = QStringLiteral("Berg");
    data.customer = Customer(customer);
    return Job(data);
}

KvaPosition option(const char *description, double price, bool selected)
{
    return KvaPosition(QString(), 0, QString::fromUtf8(description), price, std::nullopt, selected);
}

Kva estimate(const char *jobNumber, double price, KvaGroups required, KvaGroups optional)
{
    KvaData data;
    data.jobNumber = QString::fromLatin1(jobNumber);
    data.kvaPrice = price;
    data.kvaDescription = QStringLiteral("Display und Akku");
    data.requiredPositions = std::move(required);
    data.optionalPositions = std::move(optional);
    return Kva(data);
}

QList<int> indexes(const QList<InvoicePosition> &lines)
{
    QList<int> result;
    for (const InvoicePosition &line : lines)
        result << line.invoicePositionIndex;
    return result;
}

} // namespace

class InvoiceLinesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jobLinesAreNumberedAcrossJobsAndSkipJobsWithoutDevice()
    {
        const Device device = phone(
            {ErrorPrice{error(1, "Display"), 119.0, 100.0, true}, ErrorPrice{error(2, "Akku"), 59.5, 50.0, false}});
        const QList<Job> jobs = {job("1001", device, {error(1, "Display"), error(2, "Akku")}),
                                 job("1002", std::nullopt, {error(1, "Display")}),
                                 job("1003", device, {error(3, "Kamera")})};
        const QList<InvoicePosition> lines = JobRepository::generateInvoicePositionsJob(jobs, false, tax);
        QCOMPARE(indexes(lines), (QList<int>{10, 20, 30}));

        QCOMPARE(lines[0].name, QStringLiteral("Smartphone   Acme X1\nDisplay"));
        QCOMPARE(lines[0].description, QStringLiteral("Auftragsnummer: 1001\nSeriennummer: IMEI-1001"));
        QCOMPARE(lines[0].priceB2cGross, 119.0);
        QCOMPARE(lines[0].priceB2bNet, 100.0);
        // A disabled price still bills the repair that was done.
        QCOMPARE(lines[1].priceB2cGross, 59.5);
        // No price for that error on the device.
        QCOMPARE(lines[2].priceB2cGross, 0.0);
        QCOMPARE(lines[2].priceB2bNet, 0.0);
        QVERIFY(lines[2].description->startsWith(QStringLiteral("Auftragsnummer: 1003\n")));
        for (const InvoicePosition &line : lines) {
            QCOMPARE(line.count, 1.0);
            QCOMPARE(line.tax, tax);
            QCOMPARE(line.partNumber, std::nullopt);
            QVERIFY(line.positionParts.isEmpty());
        }
    }

    void priceWithoutAmountCountsZero()
    {
        const Device device = phone({ErrorPrice{error(1, "Display"), std::nullopt, 80.0, true}});
        const InvoicePosition line =
            JobRepository::generateInvoicePositionsJob({job("1001", device, {error(1, "Display")})}, false, tax)
                .first();
        QCOMPARE(line.priceB2cGross, 0.0);
        QCOMPARE(line.priceB2bNet, 80.0);
    }

    // The editor prices a fault by its index; the invoice bills what the editor showed, though the
    // catalogue described the fault anew since the job took it in.
    void aFaultDescribedAnewIsPricedByItsIndex()
    {
        Error described = error(1, "Display");
        described.description = QStringLiteral("Glas oder Touch defekt");
        const Device device = phone({ErrorPrice{described, 149.0, 120.0, true}});
        const InvoicePosition line =
            JobRepository::generateInvoicePositionsJob({job("1001", device, {error(1, "Display")})}, false, tax)
                .first();
        QCOMPARE(line.priceB2cGross, 149.0);
        QCOMPARE(line.priceB2bNet, 120.0);
    }

    void descriptionNamesReferenceAndCustomerWhenAskedFor_data()
    {
        QTest::addColumn<std::optional<QString>>("reference");
        QTest::addColumn<bool>("imei");
        QTest::addColumn<bool>("customerName");
        QTest::addColumn<QString>("description");
        QTest::newRow("plain") << std::optional<QString>() << false << false
                               << "Auftragsnummer: 1001\nSeriennummer: IMEI-1001";
        QTest::newRow("empty reference") << std::optional<QString>(QString()) << false << false
                                         << "Auftragsnummer: 1001\nSeriennummer: IMEI-1001";
        QTest::newRow("reference, IMEI label and customer")
            << std::optional<QString>(QStringLiteral("PO-7")) << true << true
            << "Auftragsnummer: 1001\nIMEI / Seriennummer: IMEI-1001\nReferenz: PO-7\nKunde: Anna Berg";
    }
    void descriptionNamesReferenceAndCustomerWhenAskedFor()
    {
        QFETCH(std::optional<QString>, reference);
        QFETCH(bool, imei);
        QFETCH(bool, customerName);
        QFETCH(QString, description);
        Job repaired = job("1001", phone({}), {error(1, "Display")});
        repaired.reference = reference;
        const QList<InvoicePosition> lines =
            JobRepository::generateInvoicePositionsJob({repaired}, imei, tax, customerName);
        QCOMPARE(lines.first().description, description);
    }

    void estimateLinesFollowTheSelectedOptions()
    {
        const Job repaired = job("1001", phone({}), {});
        const Job other = job("1002", phone({}), {});
        const QList<std::pair<Job, Kva>> estimates = {
            // A flat price with one chosen option out of an optional group.
            {repaired, estimate("1001", 149, {}, {{option("Schutzglas", 19.9, true), option("Hülle", 9, false)}})},
            // Required groups: the first selected option of each; a group without a choice adds nothing.
            {other, estimate("1002", 0,
                             {{option("Original", 199, false), option("Nachbau", 99, true), option("B", 89, true)},
                              {option("Akku", 49, false)}},
                             {{option("Reinigung", 15, false)}})}};
        const QList<InvoicePosition> lines = JobRepository::generateInvoicePositionsKvas(estimates, true, tax);
        QCOMPARE(indexes(lines), (QList<int>{10, 20, 30}));

        QCOMPARE(lines[0].name, QStringLiteral("Smartphone   Acme X1\nDurchführung Kostenvoranschlag zu Auftrag 1001"));
        QCOMPARE(lines[0].description, QStringLiteral("Display und Akku\n\nIMEI / Seriennummer: IMEI-1001"));
        QCOMPARE(lines[0].priceB2cGross, 149.0);
        QCOMPARE(lines[0].priceB2bNet, 149.0);

        QCOMPARE(lines[1].name, QStringLiteral("Schutzglas"));
        QCOMPARE(lines[1].description, std::nullopt);
        QCOMPARE(lines[1].priceB2bNet, 19.9);

        QCOMPARE(lines[2].name, QStringLiteral("Nachbau"));
        QCOMPARE(lines[2].priceB2cGross, 99.0);
        for (const InvoicePosition &line : lines)
            QCOMPARE(line.tax, tax);
    }

    void estimateWithoutAnyChoiceGivesNoLine()
    {
        const Kva open = estimate("1001", 0, {{option("Original", 199, false)}}, {{option("Hülle", 9, false)}});
        QVERIFY(
            JobRepository::generateInvoicePositionsKvas({{job("1001", phone({}), {}), open}}, false, tax).isEmpty());
    }
};

MORVANTIS_GUILESS_TEST(InvoiceLinesTest)
#include "invoice_lines_test.moc"
