#include <QTest>

#include "core/utils/german_number.h"
#include "record_helpers/money_sums.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace {

const Error akku{1, u"Akku"_s, std::nullopt};
const Error display{2, u"Display"_s, u"Glas"_s};
const Error displayTouch{2, u"Display"_s, u"Touch"_s}; // the same error, described anew

ErrorPrice price(const Error &error, std::optional<double> b2c, std::optional<double> b2b, bool enabled = true)
{
    return ErrorPrice{error, b2c, b2b, enabled};
}

// Prices Akku twice (the first entry wins) and Display gross only, disabled.
Device catalogueDevice()
{
    Device device;
    device.model = u"iPhone 12"_s;
    device.errorPrices = {price(akku, 89.0, 70.0), price(display, 149.0, std::nullopt, false), price(akku, 10.0, 5.0)};
    return device;
}

KvaPosition option(double price, bool selected)
{
    return KvaPosition(QString(), 0, u"Option"_s, price, std::nullopt, selected);
}

InvoicePosition line(double count, double net, double gross, std::optional<double> rate)
{
    InvoicePosition position;
    position.count = count;
    position.priceB2bNet = net;
    position.priceB2cGross = gross;
    if (rate)
        position.tax = Tax{*rate, QString()};
    return position;
}

} // namespace

class MoneySumsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jobSum_data()
    {
        QTest::addColumn<Device>("device");
        QTest::addColumn<QList<Error>>("errors");
        QTest::addColumn<bool>("b2b");
        QTest::addColumn<double>("sum");
        const Device device = catalogueDevice();
        QTest::newRow("no errors") << device << QList<Error>{} << false << 0.0;
        QTest::newRow("device without prices") << Device{} << QList{akku} << false << 0.0;
        QTest::newRow("error the device does not price") << device << QList{Error{9, u"Wasser"_s, {}}} << false << 0.0;
        QTest::newRow("priced twice counts once, first entry") << device << QList{akku} << false << 89.0;
        QTest::newRow("chosen twice counts twice") << device << QList{akku, akku} << false << 178.0;
        QTest::newRow("business customers pay net") << device << QList{akku} << true << 70.0;
        QTest::newRow("absent net price adds nothing") << device << QList{display} << true << 0.0;
        QTest::newRow("disabled entry still counts") << device << QList{akku, display} << false << 238.0;
        // A job keeps its errors as chosen; the device's prices carry the catalogue's errors as they read now.
        QTest::newRow("an error described anew keeps its price") << device << QList{displayTouch} << false << 149.0;
    }
    void jobSum()
    {
        QFETCH(Device, device);
        QFETCH(QList<Error>, errors);
        QFETCH(bool, b2b);
        QFETCH(double, sum);
        QCOMPARE(calculateJobSum(device, errors, b2b), sum);
    }

    void kvaSum_data()
    {
        QTest::addColumn<double>("kvaPrice");
        QTest::addColumn<KvaGroups>("required");
        QTest::addColumn<KvaGroups>("optional");
        QTest::addColumn<double>("sum");
        QTest::newRow("flat estimate, nothing chosen") << 100.0 << KvaGroups{} << KvaGroups{} << 100.0;
        QTest::newRow("flat estimate plus chosen optional option")
            << 100.0 << KvaGroups{} << KvaGroups{{option(20, true), option(35, false)}} << 120.0;
        QTest::newRow("required groups, nothing chosen")
            << 100.0 << KvaGroups{{option(80, false), option(120, false)}} << KvaGroups{} << 0.0;
        QTest::newRow("required groups ignore the base price")
            << 100.0 << KvaGroups{{option(80, true), option(120, false)}, {option(30, true)}}
            << KvaGroups{{option(15, true)}} << 125.0;
        QTest::newRow("an empty required group still counts as a group")
            << 100.0 << KvaGroups{{}} << KvaGroups{} << 0.0;
    }
    void kvaSum()
    {
        QFETCH(double, kvaPrice);
        QFETCH(KvaGroups, required);
        QFETCH(KvaGroups, optional);
        QFETCH(double, sum);
        KvaData data;
        data.kvaPrice = kvaPrice;
        data.requiredPositions = required;
        data.optionalPositions = optional;
        QCOMPARE(calculateKvaSum(Kva(data)), sum);
    }

    void invoiceSums_data()
    {
        QTest::addColumn<bool>("b2b");
        QTest::addColumn<QList<InvoicePosition>>("positions");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("taxText");
        QTest::newRow("private, two rates") << false << QList{line(1, 0, 119, 19), line(1, 0, 107, 7)} << 226.0 << 200.0
                                            << u"Umsatzsteuer (19,00 % aus 119,00 €):   19,00 €\n"
                                               u"Umsatzsteuer (7,00 % aus 107,00 €):   7,00 €\n"_s;
        QTest::newRow("business, no tax counts 19 %") << true << QList{line(2, 50, 0, std::nullopt)} << 119.0 << 100.0
                                                      << u"Umsatzsteuer (19,00 %):   19,00 €\n"_s;
        QTest::newRow("business, two rates") << true << QList{line(1, 100, 0, 19), line(2, 50, 0, 7)} << 226.0 << 200.0
                                             << u"Umsatzsteuer (19,00 % aus 100,00 €):   19,00 €\n"
                                                u"Umsatzsteuer (7,00 % aus 100,00 €):   7,00 €\n"_s;
        QTest::newRow("no tax and explicit 19 % share one line")
            << false << QList{line(1, 0, 119, std::nullopt), line(2, 0, 119, 19)} << 357.0 << 300.0
            << u"Umsatzsteuer (19,00 %):   57,00 €\n"_s;
        QTest::newRow("rates in order of first occurrence")
            << false << QList{line(1, 0, 107, 7), line(1, 0, 119, 19), line(1, 0, 107, 7)} << 333.0 << 300.0
            << u"Umsatzsteuer (7,00 % aus 214,00 €):   14,00 €\n"
               u"Umsatzsteuer (19,00 % aus 119,00 €):   19,00 €\n"_s;
        QTest::newRow("empty invoice") << false << QList<InvoicePosition>{} << 0.0 << 0.0 << QString();
        QTest::newRow("zero and negative counts enter unchanged")
            << false << QList{line(0, 0, 50, 19), line(-1, 0, 11.9, 19)} << -11.9 << -10.0
            << u"Umsatzsteuer (19,00 %):   -1,90 €\n"_s;
        QTest::newRow("zero rate") << true << QList{line(1, 100, 0, 0)} << 100.0 << 100.0
                                   << u"Umsatzsteuer (0,00 %):   0,00 €\n"_s;
        QTest::newRow("tax shown rounded to cents")
            << false << QList{line(1, 0, 10, 19)} << 10.0 << 10.0 / 1.19 << u"Umsatzsteuer (19,00 %):   1,60 €\n"_s;
    }
    void invoiceSums()
    {
        QFETCH(bool, b2b);
        QFETCH(QList<InvoicePosition>, positions);
        QFETCH(double, gross);
        QFETCH(double, net);
        QFETCH(QString, taxText);
        QCOMPARE(calculateInvoiceSumBrutto(b2b, positions), gross);
        QCOMPARE(calculateInvoiceSumNetto(b2b, positions), net);
        QCOMPARE(generateTaxText(b2b, positions), taxText);
    }

    void sumsAreExactUntilShown()
    {
        // 3 x 0.335 net at 19 %: the sums keep every digit; only the shown text is rounded.
        const QList positions{line(3, 0.335, 0, 19)};
        const double gross = calculateInvoiceSumBrutto(true, positions);
        QCOMPARE(gross, 1.005 + 1.005 * 0.19);
        QCOMPARE(formatAmount(gross), u"1,20 €"_s);
        QCOMPARE(formatAmount(calculateInvoiceSumNetto(true, positions)), u"1,01 €"_s);
    }
};

MORVANTIS_GUILESS_TEST(MoneySumsTest)
#include "money_sums_test.moc"
