// The job tools' dialogs: price finder, order list and order items, invoice selection and target,
// customer card, tracking data, and the billing badge and selector.

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_data_cell.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "features/jobs/blocs/find_price_bloc.h"
#include "features/jobs/dialogs/find_price_dialog.h"
#include "features/jobs/dialogs/job_list_dialogs.h"
#include "features/jobs/dialogs/job_tool_dialogs.h"
#include "features/jobs/dialogs/order_dialogs.h"
#include "features/jobs/job_list_fakes.h"
#include "features/jobs/job_list_fixtures.h"
#include "features/jobs/widgets/billing_status_badge.h"
#include "job_repository/entities/order_item_entity.h"
#include "navigation/entry_points.h"
#include "record_helpers/money_sums.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace jobs;

using namespace jobListFixtures;
using namespace Qt::StringLiterals;

class JobToolDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    EntryPoints m_savedPoints;
    QList<InvoiceRouteRequest> m_invoiceRequests;
    QList<CustomerRouteRequest> m_customerRequests;

    template <typename T = QWidget> T *openBody(const QString &name)
    {
        T *found = nullptr;
        const auto look = [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible())
                    if (T *body = top->findChild<T *>(name))
                        found = body;
            }
            return found != nullptr;
        };
        if (!QTest::qWaitFor(look, 3000))
            return nullptr;
        return found;
    }

    static Error named(int index, const QString &name)
    {
        Error error;
        error.errorIndex = index;
        error.name = name;
        return error;
    }

private Q_SLOTS:
    void init()
    {
        m_savedPoints = entryPoints();
        installJobToolEntryPoints();
        m_invoiceRequests.clear();
        m_customerRequests.clear();
        entryPoints().routeToInvoice = [this](QWidget *, InvoiceRouteRequest request) -> QCoro::Task<void> {
            m_invoiceRequests << request;
            co_return;
        };
        entryPoints().routeToCustomer = [this](QWidget *, CustomerRouteRequest request) -> QCoro::Task<void> {
            m_customerRequests << request;
            co_return;
        };
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        m_window->show();
    }

    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialog->reject();
        }
        runUntilIdle();
        m_window.reset();
        entryPoints() = m_savedPoints;
    }

    void thePriceFinderShowsTheCataloguePrice_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("enabled 79.00") << true << std::optional(79.0) << u"79,00 €"_s;
        QTest::newRow("disabled") << false << std::optional(79.0) << u"0,00 €"_s;
        QTest::newRow("no price") << true << std::optional<double>() << u"0,00 €"_s;
    }
    void thePriceFinderShowsTheCataloguePrice()
    {
        QFETCH(bool, enabled);
        QFETCH(std::optional<double>, price);
        QFETCH(QString, shown);
        const Error display = named(1, u"Displaybruch"_s);
        Device phone;
        phone.deviceId = u"1"_s;
        phone.errorPrices = {ErrorPrice{display, price, std::nullopt, enabled}};
        auto devices = std::make_shared<JobListFakeDeviceRepository>();
        devices->devices = {phone};
        FindPriceBloc bloc(devices, std::make_shared<JobListFakeErrorRepository>());
        FindPriceDialog dialog(bloc);
        dialog.show();
        auto *box = dialog.findChild<HoverPriceBox *>(u"priceBox"_s);
        auto *errorField = dialog.findChild<QWidget *>(u"errorField"_s);
        QVERIFY(box->isHidden());
        QVERIFY(errorField->isHidden());
        bloc.add(SelectDevice{phone});
        QTRY_VERIFY(!errorField->isHidden());
        bloc.add(SelectError{display});
        QTRY_VERIFY(!box->isHidden());
        QCOMPARE(box->displayedText(), shown);
        // Another device clears the error and hides the price.
        bloc.add(SelectDevice{});
        QTRY_VERIFY(box->isHidden());
        QVERIFY(errorField->isHidden());
        bloc.close();
    }

    void theOrderListTicksAndDeletesAtOnce()
    {
        auto jobs = std::make_shared<JobListFakeJobRepository>();
        Job withDevice = job(u"120009"_s);
        Device phone;
        phone.group = u"Smartphone"_s;
        phone.model = u"iPhone 13"_s;
        phone.manufacturer.name = u"Apple"_s;
        withDevice.device = phone;
        OrderItemData display;
        display.orderItemId = u"oi-1"_s;
        display.itemName = u"Display"_s;
        display.job = std::make_shared<const Job>(withDevice);
        OrderItemData battery;
        battery.orderItemId = u"oi-2"_s;
        battery.itemName = u"Akku"_s;
        battery.job = std::make_shared<const Job>(job(u"120010"_s)); // no device: no job line
        jobs->orderItems = {OrderItem(display), OrderItem(battery)};
        QCoro::connect(showOrderListDialog(m_window.get(), jobs), m_window.get(), [] {});
        auto *list = openBody<OrderListDialog>(u"orderListDialog"_s);
        QVERIFY(list);
        QTRY_COMPARE(list->findChildren<QWidget *>(u"orderListTile"_s).size(), 2);
        const QList<QLabel *> jobLines = list->findChildren<QLabel *>(u"itemJobLabel"_s);
        QCOMPARE(jobLines.size(), 1);
        QCOMPARE(jobLines.first()->text(), u"120009 - Smartphone   Apple iPhone 13"_s);

        QCheckBox *tick = list->findChildren<QCheckBox *>(u"orderedCheckBox"_s).first();
        QTRY_VERIFY(tick->isVisible()); // a tile's widgets show a turn after the tile is built
        QTest::mouseClick(tick, Qt::LeftButton);
        QTRY_COMPARE(jobs->edited.size(), 1);
        QVERIFY(jobs->edited.last().orderedAt.has_value());
        const std::string sent = jobs->edited.last().toEntity().toJson().at("ordered_at").get<std::string>();
        QVERIFY2(QString::fromStdString(sent).endsWith(u'Z'), sent.c_str());
        QTRY_VERIFY(list->findChildren<QCheckBox *>(u"orderedCheckBox"_s).first()->isChecked());
        QCOMPARE(list->findChildren<QWidget *>(u"orderListTile"_s).size(), 2); // stays, ticked

        tick = list->findChildren<QCheckBox *>(u"orderedCheckBox"_s).first();
        QTRY_VERIFY(tick->isVisible());
        QTest::mouseClick(tick, Qt::LeftButton);
        QTRY_COMPARE(jobs->edited.size(), 2);
        QVERIFY(!jobs->edited.last().orderedAt.has_value());
        QVERIFY(jobs->edited.last().toEntity().toJson().at("ordered_at").is_null());

        QTest::mouseClick(list->findChildren<QToolButton *>(u"deleteOrderItemButton"_s).last(), Qt::LeftButton);
        QTRY_COMPARE(jobs->deleted.size(), 1);
        QCOMPARE(jobs->deleted.first().orderItemId, u"oi-2"_s);
        QTRY_COMPARE(list->items()->size(), 1);
    }

    void orderListFailuresShowTheErrorBar()
    {
        auto jobs = std::make_shared<JobListFakeJobRepository>();
        OrderItemData item;
        item.orderItemId = u"oi-1"_s;
        item.itemName = u"Display"_s;
        jobs->orderItems = {OrderItem(item)};
        jobs->script.failWith(u"editOrderItem"_s, std::runtime_error("Konflikt"));
        QCoro::connect(showOrderListDialog(m_window.get(), jobs), m_window.get(), [] {});
        auto *list = openBody<OrderListDialog>(u"orderListDialog"_s);
        QTRY_COMPARE(list->findChildren<QWidget *>(u"orderListTile"_s).size(), 1);
        QTest::mouseClick(list->findChild<QCheckBox *>(u"orderedCheckBox"_s), Qt::LeftButton);
        FlushBar *bar = nullptr;
        QTRY_VERIFY((bar = m_window->findChild<FlushBar *>()));
        QCOMPARE(bar->title(), u"Fehler"_s);
        QVERIFY(bar->message().contains(u"Konflikt"_s));
        // The tile shows what it showed before.
        QTRY_VERIFY(!list->findChild<QCheckBox *>(u"orderedCheckBox"_s)->isChecked());
    }

    void newOrderItemsStartFromTheJobsErrors()
    {
        Job saved = job(u"120001"_s);
        saved.errors = {named(1, u"Display"_s), named(2, u"Akku"_s)};
        std::optional<std::optional<QList<OrderItem>>> result;
        QCoro::connect(entryPoints().showOrderItemsDialog(m_window.get(), saved), m_window.get(),
                       [&result](std::optional<QList<OrderItem>> items) { result = items; });
        auto *dialog = openBody<OrderItemsDialog>(u"orderItemsDialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->positionCount(), 2);
        QTest::mouseClick(dialog->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        const QList<OrderItem> items = **result;
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].itemName, std::optional(u"Display"_s));
        QCOMPARE(items[1].itemName, std::optional(u"Akku"_s));
        QCOMPARE(items[0].supplier, std::optional(QString()));
        QCOMPARE(items[0].orderedAt, std::nullopt);
        QVERIFY(items[0].orderItemId.isEmpty());
    }

    void existingOrderItemsFollowTheNewOnes()
    {
        OrderItemData existing;
        existing.orderItemId = u"oi-7"_s;
        existing.itemName = u"Kamera"_s;
        existing.supplier = u"Lieferant A"_s;
        Job saved = job(u"120001"_s);
        saved.errors = {named(1, u"Display"_s)};
        saved.orderItems = {OrderItem(existing)};
        QCOMPARE(orderItemSubtitle(OrderItem(existing)), u"Lieferant A  "_s);
        existing.notes = u"dringend"_s;
        QCOMPARE(orderItemSubtitle(OrderItem(existing)), u"Lieferant A  - (dringend)"_s);

        std::optional<std::optional<QList<OrderItem>>> result;
        QCoro::connect(entryPoints().showOrderItemsDialog(m_window.get(), saved), m_window.get(),
                       [&result](std::optional<QList<OrderItem>> items) { result = items; });
        auto *dialog = openBody<OrderItemsDialog>(u"orderItemsDialog"_s);
        QCOMPARE(dialog->positionCount(), 0);
        QTest::mouseClick(dialog->findChild<QToolButton *>(u"addPositionButton"_s), Qt::LeftButton);
        QCOMPARE(dialog->positionCount(), 1);
        QTest::mouseClick(dialog->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE((*result)->size(), 2);
        QCOMPARE((*result)->at(0).itemName, std::optional(QString())); // an empty position is kept
        QCOMPARE((*result)->at(1).orderItemId, u"oi-7"_s);
    }

    void deletingAnExistingItemAndCancellingChangesNothing()
    {
        OrderItemData existing;
        existing.orderItemId = u"oi-7"_s;
        Job saved = job(u"120001"_s);
        saved.orderItems = {OrderItem(existing)};
        std::optional<std::optional<QList<OrderItem>>> result;
        QCoro::connect(entryPoints().showOrderItemsDialog(m_window.get(), saved), m_window.get(),
                       [&result](std::optional<QList<OrderItem>> items) { result = items; });
        auto *dialog = openBody<OrderItemsDialog>(u"orderItemsDialog"_s);
        QTest::mouseClick(dialog->findChild<QToolButton *>(u"removeExistingButton"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog->existingItems().isEmpty());
        QTest::mouseClick(dialog->findChild<ContainerIconButton *>(u"cancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::nullopt);
    }

    void theOpenAmountOfAnInvoice_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<double>>("claimed");
        QTest::addColumn<double>("open");
        QTest::newRow("open 119 - 50") << u"open"_s << std::optional(50.0) << 69.0;
        QTest::newRow("storno") << u"storno"_s << std::optional(50.0) << 0.0;
        QTest::newRow("voided") << u"voided"_s << std::optional(50.0) << 0.0;
        QTest::newRow("paid") << u"paid"_s << std::optional(119.0) << 0.0;
        QTest::newRow("nothing claimed") << u"open"_s << std::optional<double>() << 119.0;
        QTest::newRow("cents") << u"open"_s << std::optional(0.1 + 0.2) << 118.7;
    }
    void theOpenAmountOfAnInvoice()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<double>, claimed);
        QFETCH(double, open);
        InvoiceData data;
        data.invoiceNumber = u"RE-1"_s;
        data.status = status;
        data.sumGross = 119.0;
        data.claimed = claimed;
        QCOMPARE(invoiceOpenAmount(Invoice(data)), open);
    }

    void theInvoiceSelectionListsAndStartsInvoices()
    {
        InvoiceData open;
        open.invoiceNumber = u"RE-1"_s;
        open.status = u"open"_s;
        open.sumGross = 119.0;
        open.claimed = 50.0;
        open.positions = {InvoicePosition{}};
        InvoiceData cancelled = open;
        cancelled.invoiceNumber = u"RE-2"_s;
        cancelled.status = u"storno"_s;
        Job saved = job(u"120001"_s, customer(u"10001"_s));
        Device phone;
        phone.model = u"X1"_s;
        const Error display = named(1, u"Display"_s);
        phone.errorPrices = {ErrorPrice{display, 99.0, 83.19, true}};
        saved.device = phone;
        saved.errors = {display};
        bool closed = false;
        QCoro::connect(entryPoints().showInvoiceSelectionDialog(
                           m_window.get(), InvoiceSelectionRequest{.invoices = {Invoice(open), Invoice(cancelled)},
                                                                   .job = saved,
                                                                   .customer = saved.customer,
                                                                   .tax = Tax{19, u"t19"_s}}),
                       m_window.get(), [&closed](bool result) { closed = !result; });
        auto *dialog = openBody<InvoiceSelectionDialog>(u"invoiceSelectionDialog"_s);
        QVERIFY(dialog);
        const QList<HoverPriceBox *> openBoxes = dialog->findChildren<HoverPriceBox *>(u"openPriceBox"_s);
        QCOMPARE(openBoxes.size(), 2);
        QCOMPARE(openBoxes[0]->displayedText(), u"69,00 €"_s);
        QCOMPARE(openBoxes[1]->displayedText(), u"0,00 €"_s);
        QCOMPARE(dialog->findChildren<QLabel *>(u"invoicePositionLabel"_s).first()->text(), u"-  Anonyme Position"_s);
        QCOMPARE(dialog->findChildren<QLabel *>(u"invoiceStatusIcon"_s).at(1)->toolTip(), u"Storniert"_s);

        QTest::mouseClick(dialog->findChildren<CustomDataCell *>(u"invoiceRow"_s).at(1), Qt::LeftButton);
        QTRY_COMPARE(m_invoiceRequests.size(), 1);
        QCOMPARE(m_invoiceRequests.first().invoice->invoiceNumber, u"RE-2"_s);

        QTest::mouseClick(dialog->findChild<ContainerIconButton *>(u"newInvoiceButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_invoiceRequests.size(), 2);
        const InvoiceRouteRequest &fresh = m_invoiceRequests.last();
        QVERIFY(!fresh.invoice);
        QCOMPARE(fresh.jobs.size(), 1);
        QCOMPARE(fresh.customer->customerNumber, std::optional(u"10001"_s));
        QCOMPARE(fresh.positions.size(), 1);
        QCOMPARE(fresh.positions.first().priceB2cGross, 99.0);
        QVERIFY(!fresh.positions.first().description->contains(u"Kunde:"_s));
        QVERIFY(fresh.payments.isEmpty());
        QTest::mouseClick(dialog->findChild<QToolButton *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(closed);
    }

    void theInvoiceTargetChoosesParentOrOwnCustomer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("parent");
        QTest::newRow("parent") << u"parentCustomerButton"_s << true;
        QTest::newRow("own") << u"ownCustomerButton"_s << false;
        QTest::newRow("close icon") << u"cancelIconButton"_s << false;
    }
    void theInvoiceTargetChoosesParentOrOwnCustomer()
    {
        QFETCH(QString, button);
        QFETCH(bool, parent);
        std::optional<bool> result;
        QCoro::connect(entryPoints().showInvoiceTargetDialog(m_window.get()), m_window.get(),
                       [&result](bool chosen) { result = chosen; });
        auto *dialog = openBody<InvoiceTargetDialog>(u"invoiceTargetDialog"_s);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(button), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, parent);
    }

    void theCustomerCardMailsAndOpensTheCustomer()
    {
        auto dialogs = std::make_shared<ScriptedDialogService>();
        CustomerData data;
        data.customerNumber = u"10002"_s;
        data.firstName = u"Sabine"_s;
        data.lastName = u"Koch"_s;
        data.email = u"sabine.koch@example.de?subject=x"_s;
        std::optional<bool> result;
        QCoro::connect(entryPoints().showCustomerDialog(
                           m_window.get(), CustomerDialogRequest{.customer = Customer(data), .dialogs = dialogs}),
                       m_window.get(), [&result](bool value) { result = value; });
        auto *card = openBody<CustomerDialog>(u"customerDialog"_s);
        QCOMPARE(card->findChild<QLabel *>(u"headingLabel"_s)->text(), u"10002"_s);
        QTest::mouseClick(card->findChild<ContainerIconButton *>(u"mailCustomerButton"_s), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, false);
        QCOMPARE(dialogs->openedUrls.size(), 1);
        QCOMPARE(dialogs->openedUrls.first().scheme(), u"mailto"_s);
        // The address stays the address: no query of its own rides along.
        QVERIFY(!dialogs->openedUrls.first().hasQuery());

        data.customerNumber.reset();
        data.email.clear();
        result.reset();
        QCoro::connect(entryPoints().showCustomerDialog(
                           m_window.get(), CustomerDialogRequest{.customer = Customer(data), .dialogs = dialogs}),
                       m_window.get(), [&result](bool value) { result = value; });
        card = nullptr;
        QTRY_VERIFY((card = openBody<CustomerDialog>(u"customerDialog"_s)) && card->isVisible());
        QCOMPARE(card->findChild<QLabel *>(u"headingLabel"_s)->text(), u"-"_s);
        QVERIFY(!card->findChild<ContainerIconButton *>(u"mailCustomerButton"_s));
        QTest::mouseClick(card->findChild<ContainerIconButton *>(u"showCustomerButton"_s), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(m_customerRequests.size(), 1);
    }

    void trackingDataAreHandedOverOnlyOnConfirm_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Bestätigen with empty fields") << true;
        QTest::newRow("close icon") << false;
    }
    void trackingDataAreHandedOverOnlyOnConfirm()
    {
        QFETCH(bool, confirm);
        QStringList handed;
        std::optional<bool> result;
        TrackingDialogRequest request;
        request.confirm = [&handed](const QString &number, const QString &service) {
            handed << number << service;
        };
        QCoro::connect(entryPoints().showTrackingDialog(m_window.get(), request), m_window.get(),
                       [&result](bool value) { result = value; });
        auto *dialog = openBody<TrackingDialog>(u"trackingDialog"_s);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(confirm ? u"confirmButton"_s : u"cancelIconButton"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, confirm);
        QCOMPARE(handed, confirm ? QStringList(2, QString()) : QStringList());
    }

    void billingStatesAndTheirSelector()
    {
        QCOMPARE(BillingStatusInfo::of(7).label, u"Offen"_s);
        QCOMPARE(BillingStatusBadge(7).toolTip(), u"Nicht abgerechnet"_s);
        QCOMPARE(BillingStatusBadge(2).toolTip(), u"Abgerechnet"_s);
        QList<int> chosen;
        std::unique_ptr<QWidget> selector(entryPoints().billingStatusSelector(nullptr, {1, false, [&chosen](int value) {
                                                                                            chosen << value;
                                                                                        }}));
        selector->show();
        QVERIFY(!selector->findChild<QLabel *>(u"billingChangedLabel"_s));
        QTest::mouseClick(selector->findChild<QWidget *>(u"billingChoice1Button"_s), Qt::LeftButton);
        QVERIFY(chosen.isEmpty());
        auto *other = selector->findChild<QWidget *>(u"billingChoice2Button"_s);
        QCOMPARE(other->toolTip(), u"Als „Abgerechnet“ markieren"_s);
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(chosen, QList<int>{2});
        std::unique_ptr<QWidget> changed(entryPoints().billingStatusSelector(nullptr, {0, true, {}}));
        QCOMPARE(changed->findChild<QLabel *>(u"billingChangedLabel"_s)->text(),
                 u"Geändert – wird mit dem Auftrag gespeichert."_s);
    }
};

MORVANTIS_TEST(JobToolDialogsTest)
#include "job_tool_dialogs_test.moc"
