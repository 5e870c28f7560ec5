// The real program against the test backend with the demo shop: a device is bought without the
// seller's signature and its credit note opens, it is sold into the invoice editor, and a loaner is
// created from the settings page.
//
// With MORVANTIS_SCREENSHOT_DIR set, the pages are saved in light and dark mode.

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/custom_text_field.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/entities/device_entity.h"
#include "features/bought_devices/blocs/add_bought_device_bloc.h"
#include "features/bought_devices/blocs/sell_bought_device_bloc.h"
#include "features/bought_devices/screens/add_bought_device_screen.h"
#include "features/bought_devices/screens/bought_devices_screen.h"
#include "features/bought_devices/screens/sell_bought_device_screen.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/loaners/blocs/add_loaner_bloc.h"
#include "features/loaners/screens/add_loaner_screen.h"
#include "features/loaners/screens/loaners_screen.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/opened_urls.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace bought_devices;
using namespace home;
using namespace invoices;
using namespace loaners;

using namespace Qt::StringLiterals;

// One long test walks through the whole trade, because its later steps build on earlier ones: the
// sale needs the device bought before it. The harness comes from DemoProgramTest, and the steps
// wait with QTRY macros, which return from the test as soon as one does not come in time.
class SecondHandEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    OpenedUrls m_opened;

    // Takes the window and not just the view, so a page or dialog is saved with what surrounds it.
    void grab(const QString &name) { wholeprogram::screenshotInBothShades(harness().view().window(), name); }

    // Builds the customer from the backend's own record at this position, along the path from JSON
    // to entity to model. The ids therefore match what the backend knows. The position must exist,
    // since at() throws beyond the end.
    Customer demoCustomer(size_t at)
    {
        return Customer::fromEntity(CustomerEntity::fromJson(harness().backend().records(u"customers"_s).at(at)));
    }
    Device demoDevice(size_t at)
    {
        return Device::fromEntity(DeviceEntity::fromJson(harness().backend().records(u"devices"_s).at(at)));
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        // m_opened belongs to the test object and outlives a single run, so addresses from an
        // earlier run are dropped here.
        m_opened.urls.clear();
        // Opening a file address now calls the open slot of m_opened, so the credit note does not
        // start the desktop's PDF viewer during the test.
        QDesktopServices::setUrlHandler(u"file"_s, &m_opened, "open");
    }
    void cleanup()
    {
        // The handler is registered for the whole process and points to m_opened, so it is taken
        // back here and does not stay behind after the test.
        QDesktopServices::unsetUrlHandler(u"file"_s);
        tearDownDemo();
    }

    void buyWithoutSignatureSellIntoAnInvoiceAndCreateALoaner()
    {
        HomeScreen *home = signInToDemo();
        QVERIFY(home);

        // The menu is changed through the bloc's event, without a click in the side bar. The page
        // follows later, which is why it is waited for.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::boughtDevices});
        BoughtDevicesScreen *list = nullptr;
        // Assigns and checks in one expression that is evaluated again on each try: the cast gives
        // null as long as another page is the current one. The extra parentheses mark the
        // assignment as intended.
        QTRY_VERIFY((list = qobject_cast<BoughtDevicesScreen *>(home->currentPage())));
        // The page is there before its records, so the count label below may only be read once the
        // list is filled.
        QTRY_VERIFY(list->recordCount() > 0);
        grab(u"bought_devices_list"_s);
        // The page names its records in German that reads right around them.
        QVERIFY(list->findChild<QLabel *>(u"countLabel"_s)->text().startsWith(u"Alle angekauften Geräte ("_s));
        QCOMPARE(list->findChild<CustomTextField *>(u"searchField"_s)->options().hintText,
                 u"Suche nach einem angekauften Gerät"_s);

        // A new purchase paid by transfer, stored without the seller's signature.
        list->addElement(std::nullopt);
        AddBoughtDeviceScreen *purchase = nullptr;
        QTRY_VERIFY((purchase = harness().view().findChild<AddBoughtDeviceScreen *>()));
        auto *bloc = purchase->findChild<AddBoughtDeviceBloc *>();
        const Customer seller = demoCustomer(1);
        // Customer and device are objects, which text in a field cannot carry, so they go straight
        // to the bloc together with the payment method.
        bloc->add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(seller),
                                              .device = OptionalChange<Device>(demoDevice(0)),
                                              .paymentMethod = u"Überweisung"_s});
        // The event above set the customer in the bloc; the field gets the matching text
        // separately.
        purchase->findChild<CustomTextField *>(u"customerField"_s)->setText(seller.toString());
        purchase->findChild<CustomTextField *>(u"idTypeField"_s)->setText(u"Personalausweis"_s);
        purchase->findChild<CustomTextField *>(u"idNumberField"_s)->setText(u"L01X00T47"_s);
        purchase->findChild<CustomTextField *>(u"imeiField"_s)->setText(u"356938035600001"_s);
        // The prices are typed as a worker would write them, once with a decimal comma and once as
        // a bare whole number.
        purchase->findChild<CustomTextField *>(u"purchasePriceField"_s)->setText(u"120,00"_s);
        purchase->findChild<CustomTextField *>(u"salePriceField"_s)->setText(u"199"_s);
        grab(u"purchase_new"_s);
        purchase->submitBoughtDevice(false);
        // The submit ends in waiting for the signature, so no purchase is there to read yet. Its
        // id is taken from the state only after the request was skipped.
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        const QList<BackendRequest> requests = harness().backend().requests("POST", u"/jobs-to-sign"_s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].json()["signature_pad"].get<int>(), 1);
        QCOMPARE(requests[0].json()["request_type"].get<int>(), 3);
        // The signature request goes out before the purchase is stored, so it has no id to name.
        QVERIFY(!requests[0].json().contains("bought_device_id"));
        grab(u"purchase_waiting"_s);
        purchase->skipSignatureRequest();
        // If the purchase does not arrive, the failure prints the bloc's own message, or nothing
        // when there is none.
        QTRY_VERIFY2(bloc->state().boughtDevice.has_value(), qPrintable(bloc->state().message.value_or(QString())));
        const QString id = bloc->state().boughtDevice->boughtDeviceId;
        // The credit note is asked for without a further step by the test, with the id the stored
        // purchase was given. Its query is compared as a whole, so an additional parameter would
        // fail the test.
        QTRY_COMPARE(harness().backend().requests("GET", u"/bought-devices/credit-note-pdf/"_s + id).size(), 1);
        QCOMPARE(
            harness().backend().requests("GET", u"/bought-devices/credit-note-pdf/"_s + id).first().query.toString(),
            u"bg=false"_s);

        // Sold to a customer: the sale is saved and the invoice editor opens with the device.
        const BoughtDevice bought = *bloc->state().boughtDevice;
        // The sale starts from the purchase screen that is still open, so the device does not have
        // to be looked up in the list.
        purchase->findChild<QToolButton *>(u"sellAction"_s)->click();
        SellBoughtDeviceScreen *sale = nullptr;
        QTRY_VERIFY((sale = harness().view().findChild<SellBoughtDeviceScreen *>()));
        auto *saleBloc = sale->findChild<SellBoughtDeviceBloc *>();
        // The buyer is the first demo customer and the seller was the second, so the two cannot be
        // mixed up unnoticed.
        saleBloc->changeCustomer(demoCustomer(0));
        sale->findChild<CustomTextField *>(u"priceField"_s)->setText(u"249,00"_s);
        grab(u"sale"_s);
        sale->sell();
        QTRY_VERIFY(harness().view().findChild<AddInvoiceScreen *>());
        // Not waited for: once the invoice editor is open, the sale must already have been sent,
        // and exactly once.
        const QList<BackendRequest> puts =
            harness().backend().requests("PUT", u"/bought-devices/"_s + bought.boughtDeviceId);
        QCOMPARE(puts.size(), 1);
        QVERIFY(puts[0].json().contains("sold_device"));
        grab(u"sale_invoice"_s);
        Q_UNUSED(bought);
        harness().view().findChild<AddInvoiceScreen *>()->close();

        // A loaner created from the settings page.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::loaners});
        LoanersScreen *loaners = nullptr;
        QTRY_VERIFY((loaners = qobject_cast<LoanersScreen *>(home->currentPage())));
        // As with the bought devices, the page comes first and its records later.
        QTRY_VERIFY(loaners->recordCount() > 0);
        grab(u"loaners_list"_s);
        loaners->addElement(std::nullopt);
        AddLoanerScreen *editor = nullptr;
        QTRY_VERIFY((editor = harness().view().findChild<AddLoanerScreen *>()));
        auto *loanerBloc = editor->findChild<AddLoanerBloc *>();
        const Device device = demoDevice(1);
        editor->findChild<CustomTextField *>(u"nameField"_s)->setText(u"Leihgerät 9"_s);
        auto *deviceField = editor->findChild<CustomTextField *>(u"deviceField"_s);
        // Picking a suggestion is imitated in three parts: the field's text, the value selected
        // behind it, and the event that gives the device to the bloc. Text alone would leave the
        // field without a Device.
        deviceField->setText(device.toString());
        deviceField->setSelectedValue(SuggestionItem{device.toString(), QVariant::fromValue(device)});
        loanerBloc->add(loaner_editor::ChangeDevice{device});
        editor->findChild<CustomTextField *>(u"imeiField"_s)->setText(u"R58N31LEIH09"_s);
        // Adds the single entry that the history is checked for after saving.
        editor->addHistoryEntry();
        grab(u"loaner_editor"_s);
        editor->save();
        // The request count and the history are read after this wait, when the save has been
        // answered.
        QTRY_COMPARE(loanerBloc->state().status, AddLoanerStatus::saved);
        QCOMPARE(harness().backend().requests("POST", u"/loaners"_s).size(), 1);
        QCOMPARE(loanerBloc->state().loanerHistory.size(), 1);
    }
};

MORVANTIS_TEST(SecondHandEndToEndTest)
#include "second_hand_end_to_end_test.moc"
