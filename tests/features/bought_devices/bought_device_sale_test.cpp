// The sale of a bought device: the holder's refusals and saves, the invoice drawn up for the sale, and
// the page handing the sale over to the invoice editor.

#include <QTest>

#include "components/custom_text_field.h"
#include "features/bought_devices/blocs/bought_device_invoice.h"
#include "features/bought_devices/blocs/sell_bought_device_bloc.h"
#include "features/bought_devices/fake_bought_device_repository.h"
#include "features/bought_devices/screens/sell_bought_device_screen.h"
#include "navigation/entry_points.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/test_main.h"

using namespace bought_devices;

using namespace Qt::StringLiterals;

namespace {

BoughtDevice saleDevice(bool b2b = false)
{
    BoughtDevice device;
    device.boughtDeviceId = u"bd-7"_s;
    device.number = u"7-25"_s;
    device.imei = u"356712110934521"_s;
    device.purchasePrice = 300;
    device.projectedSalePrice = 150;
    device.isB2b = b2b;
    device.device.group = u"Smartphone"_s;
    device.device.manufacturer.name = u"Apple"_s;
    device.device.model = u"iPhone 13"_s;
    return device;
}

Customer saleBuyer(std::optional<QString> number = u"K-10001"_s)
{
    Customer customer;
    customer.customerNumber = number;
    customer.firstName = u"Max"_s;
    customer.lastName = u"Käufer"_s;
    return customer;
}

} // namespace

class BoughtDeviceSaleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSaleNeedsABuyerWithANumber()
    {
        auto devices = std::make_shared<FakeBoughtDeviceRepository>();
        SellBoughtDeviceBloc bloc(saleDevice(), devices, std::make_shared<FakeCustomerRepository>(), 150);
        QCOMPARE(bloc.state().inputs.price->text(), u"150,00"_s);
        bloc.changeCustomer(saleBuyer(std::nullopt));
        bloc.sellDevice(150);
        QTRY_COMPARE(bloc.state().status, SellBoughtDeviceStatus::error);
        QCOMPARE(bloc.state().message, u"Bitte wählen Sie einen Kunden für den Verkauf aus."_s);
        QVERIFY(devices->updated.isEmpty());
    }

    void aSaleIsSavedOnTheDeviceAndAFailureKeepsTheBuyer()
    {
        auto devices = std::make_shared<FakeBoughtDeviceRepository>();
        SellBoughtDeviceBloc bloc(saleDevice(), devices, std::make_shared<FakeCustomerRepository>(), 0);
        QCOMPARE(bloc.state().inputs.price->text(), u"0,00"_s);
        bloc.changeCustomer(saleBuyer());
        devices->script.failWith(u"updateBoughtDevice"_s, std::runtime_error("Konflikt"));
        bloc.sellDevice(1234.56);
        QTRY_COMPARE(bloc.state().status, SellBoughtDeviceStatus::error);
        QCOMPARE(bloc.state().message, u"Konflikt"_s);
        QCOMPARE(bloc.state().customer, saleBuyer());
        QVERIFY(!bloc.state().boughtDevice.soldDevice);

        devices->script.succeed(u"updateBoughtDevice"_s);
        bloc.sellDevice(1234.56);
        QTRY_COMPARE(bloc.state().status, SellBoughtDeviceStatus::success);
        QCOMPARE(devices->updated.size(), 1); // the refused save recorded nothing
        QCOMPARE(devices->updated.last().first.boughtDeviceId, u"bd-7"_s);
        const SoldDevice sent = *devices->updated.last().second.soldDevice;
        QCOMPARE(sent.soldDeviceId, QString());
        QCOMPARE(sent.boughtDeviceId, u"bd-7"_s);
        QCOMPARE(sent.buyerCustomerNumber, u"K-10001"_s);
        QCOMPARE(sent.price, 1234.56);
        QCOMPARE(bloc.state().boughtDevice.soldDevice->soldDeviceId, u"sale-1"_s);
        QCOMPARE(bloc.soldPrice(), 1234.56);
    }

    void theInvoiceFollowsTheMarginScheme_data()
    {
        QTest::addColumn<bool>("b2b");
        QTest::addColumn<QList<Tax>>("rates");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("net");
        QTest::addColumn<bool>("note");
        QTest::addColumn<bool>("warning");
        const QList<Tax> withZero{{19, u"t19"_s}, {0, u"t0"_s}, {7, u"t7"_s}};
        const QList<Tax> withoutZero{{19, u"t19"_s}, {7, u"t7"_s}};
        QTest::newRow("private: the 0 % rate and the note") << false << withZero << 0.0 << 250.0 << true << false;
        QTest::newRow("business: the first rate, net without tax")
            << true << withZero << 19.0 << 210.08 << false << false;
        QTest::newRow("private without 0 %: first rate, no note, said so")
            << false << withoutZero << 19.0 << 210.08 << false << true;
    }
    void theInvoiceFollowsTheMarginScheme()
    {
        QFETCH(bool, b2b);
        QFETCH(QList<Tax>, rates);
        QFETCH(double, rate);
        QFETCH(double, net);
        QFETCH(bool, note);
        QFETCH(bool, warning);
        const BoughtDeviceInvoice invoice = boughtDeviceInvoice(saleDevice(b2b), 250, rates);
        QCOMPARE(invoice.position.name, u"Gebrauchtgerät"_s);
        QCOMPARE(invoice.position.invoicePositionIndex, 10);
        QCOMPARE(invoice.position.count, 1.0);
        QCOMPARE(invoice.position.priceB2cGross, 250.0);
        QCOMPARE(invoice.position.priceB2bNet, net);
        QCOMPARE(invoice.position.tax->taxRate, rate);
        QCOMPARE(invoice.position.description,
                 u"Smartphone   Apple iPhone 13\nIMEI / SN: 356712110934521\nAnkaufsnummer: 7-25"_s);
        QCOMPARE(invoice.invoiceText.isEmpty(), !note);
        if (note)
            QVERIFY(invoice.invoiceText.contains(u"§ 25a UStG"_s));
        QCOMPARE(invoice.warning.has_value(), warning);
    }

    void aShopWithoutTaxRatesGetsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, boughtDeviceInvoice(saleDevice(), 100, {}));
        BoughtDevice unnumbered = saleDevice();
        unnumbered.number.reset();
        QVERIFY(boughtDeviceInvoice(unnumbered, 100, {{19, u"t"_s}}).position.description->endsWith(u": -"_s));
    }

    void theSoldDeviceOpensTheInvoiceEditorAndThePageLeavesSold()
    {
        const auto previous = entryPoints().routeToInvoice;
        QList<InvoiceRouteRequest> invoices;
        entryPoints().routeToInvoice = [&invoices](QWidget *, InvoiceRouteRequest request) -> QCoro::Task<void> {
            invoices << request;
            co_return;
        };
        auto devices = std::make_shared<FakeBoughtDeviceRepository>();
        SellBoughtDeviceBloc bloc(saleDevice(), devices, std::make_shared<FakeCustomerRepository>(), 150);
        SellBoughtDeviceScreen screen(bloc, [] { return QList<Tax>{{19, u"t19"_s}, {0, u"t0"_s}}; });
        QList<bool> left;
        connect(&screen, &SellBoughtDeviceScreen::leaveRequested, this, [&left](bool sold) { left << sold; });

        screen.sell(); // no buyer yet: the form refuses
        QCOMPARE(screen.findChild<CustomTextField *>(u"customerField"_s)->errorText(),
                 u"Es muss ein Kunde ausgewählt werden"_s);
        bloc.changeCustomer(saleBuyer());
        screen.findChild<CustomTextField *>(u"priceField"_s)->setText(u"1.234,50"_s);
        screen.sell();
        QTRY_COMPARE(left, QList<bool>{true});
        entryPoints().routeToInvoice = previous;
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices[0].customer, saleBuyer());
        QCOMPARE(invoices[0].positions.size(), 1);
        QCOMPARE(invoices[0].positions[0].priceB2cGross, 1234.5);
        QCOMPARE(invoices[0].positions[0].tax->taxRate, 0.0);
        QVERIFY(invoices[0].invoiceText->contains(u"Differenzbesteuerung"_s));
    }
};

MORVANTIS_TEST(BoughtDeviceSaleTest)
#include "bought_device_sale_test.moc"
