// The lines a repair job hands to the till and the line a down payment is sold with.

#include <QTest>

#include "features/jobs/blocs/job_till_positions.h"
#include "support/test_main.h"

using namespace jobs;

namespace {

Error tillTestError(int index, const QString &name)
{
    Error error;
    error.errorIndex = index;
    error.name = name;
    return error;
}

ErrorPrice tillTestPrice(const Error &error, std::optional<double> b2c, bool enabled = true)
{
    ErrorPrice price;
    price.error = error;
    price.priceB2c = b2c;
    price.priceB2b = 70.0;
    price.enabled = enabled;
    return price;
}

} // namespace

class JobTillPositionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repairLinesTakeTheDevicesGrossPricePerError_data()
    {
        QTest::addColumn<QList<ErrorPrice>>("prices");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<QList<double>>("expected");
        const Error display = tillTestError(1, QStringLiteral("Display"));
        const Error akku = tillTestError(2, QStringLiteral("Akku"));
        QTest::newRow("only the first priced")
            << QList<ErrorPrice>{tillTestPrice(display, 89.0)} << true << QList<double>{89.0, 0.0};
        QTest::newRow("a disabled price still counts")
            << QList<ErrorPrice>{tillTestPrice(display, 89.0, false), tillTestPrice(akku, 49.9)} << true
            << QList<double>{89.0, 49.9};
        QTest::newRow("a price without gross amount is 0")
            << QList<ErrorPrice>{tillTestPrice(display, std::nullopt)} << true << QList<double>{0.0, 0.0};
        QTest::newRow("no device") << QList<ErrorPrice>{tillTestPrice(display, 89.0)} << false
                                   << QList<double>{0.0, 0.0};
    }

    void repairLinesTakeTheDevicesGrossPricePerError()
    {
        QFETCH(QList<ErrorPrice>, prices);
        QFETCH(bool, withDevice);
        QFETCH(QList<double>, expected);
        Job job;
        job.jobNumber = QStringLiteral("120001");
        std::optional<Device> device;
        if (withDevice) {
            device = Device{};
            device->errorPrices = prices;
        }
        const QList<Error> errors{tillTestError(1, QStringLiteral("Display")),
                                  tillTestError(2, QStringLiteral("Akku"))};
        const QList<ReceiptPosition> lines = jobTillPositions(job, errors, device);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).name, QStringLiteral("Reparatur des Fehlers: Display"));
        QCOMPARE(lines.at(1).name, QStringLiteral("Reparatur des Fehlers: Akku"));
        for (int index = 0; index < 2; ++index) {
            const ReceiptPosition &line = lines.at(index);
            QCOMPARE(line.unitPrice, expected.at(index));
            QCOMPARE(line.totalPrice, expected.at(index));
            QCOMPARE(line.quantity, 1.0);
            QCOMPARE(line.taxRate, 19.0);
            QCOMPARE(line.reference, std::optional<QString>(QStringLiteral("120001")));
            QCOMPARE(line.referenceDomain, std::optional<ReferenceDomain>(ReferenceDomain::job));
            QVERIFY(line.receiptPositionId.isEmpty() && line.receiptNumber.isEmpty());
        }
    }

    void aDownPaymentBecomesANegativeLine()
    {
        Job job;
        job.jobNumber = QStringLiteral("120001");
        job.downPaymentDate = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        job.downPaymentSum = 50.0;
        Receipt receipt;
        receipt.receiptNumber = QStringLiteral("B-77");
        job.downPaymentReceipt = receipt;

        QList<ReceiptPosition> lines = jobTillPositions(job, {}, std::nullopt);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().name, QStringLiteral("Anzahlung"));
        QCOMPARE(lines.first().unitPrice, -50.0);
        QCOMPARE(lines.first().totalPrice, -50.0);
        QCOMPARE(lines.first().taxRate, 19.0);
        QCOMPARE(lines.first().reference, std::optional<QString>(QStringLiteral("B-77")));
        QCOMPARE(lines.first().referenceDomain, std::optional<ReferenceDomain>(ReferenceDomain::receipt));

        // Paid outside the till: the same line without reference.
        job.downPaymentReceipt.reset();
        lines = jobTillPositions(job, {}, std::nullopt);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().unitPrice, -50.0);
        QCOMPARE(lines.first().reference, std::nullopt);
        QCOMPARE(lines.first().referenceDomain, std::nullopt);

        // A sum without date is no recorded down payment; nothing at all is an empty hand-over.
        job.downPaymentDate.reset();
        QVERIFY(jobTillPositions(job, {}, std::nullopt).isEmpty());
    }

    void theDownPaymentIsSoldAsOneLineForTheJob()
    {
        const ReceiptPosition line = downPaymentTillPosition(QStringLiteral("120001"), 12.5);
        QCOMPARE(line.name, QStringLiteral("Anzahlung"));
        QCOMPARE(line.quantity, 1.0);
        QCOMPARE(line.unitPrice, 12.5);
        QCOMPARE(line.totalPrice, 12.5);
        QCOMPARE(line.taxRate, 19.0);
        QCOMPARE(line.reference, std::optional<QString>(QStringLiteral("120001")));
        QCOMPARE(line.referenceDomain, std::optional<ReferenceDomain>(ReferenceDomain::downPayment));
        QVERIFY(line.individualParts.isEmpty());
    }
};

MORVANTIS_GUILESS_TEST(JobTillPositionsTest)
#include "job_till_positions_test.moc"
