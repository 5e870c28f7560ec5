// The product position dialog and the product editor: how they open, the switch rules, the locked
// master data of an existing product, the tax rule and what they hand over.

#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/parts/dialogs/product_dialog.h"
#include "parts_test_records.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/suggestion_rows.h"
#include "support/test_main.h"

using namespace parts;

namespace {

// Drives a ProductDialogBody without its surrounding dialog: make() builds it from a Setup and
// stores what onSubmit hands over in m_result, and the tests act on fields, switches and submit().
// The body runs as a position dialog by default and as the product editor when the Setup's mode
// says so. A refused submit() shows as false plus an empty m_result, which init() guarantees at
// the start of a test. The order of these rates matters: a new position preselects the first, 19,
// and tests use the second, 7, to tell a product's own rate from that default.
const QList<Tax> productDialogTaxes{Tax{19, QStringLiteral("t19")}, Tax{7, QStringLiteral("t7")}};

// Finds a field by object name and gives null when there is none. Callers use the result at once,
// so a renamed field has to be renamed here in the tests too.
CustomTextField *productDialogField(QWidget *body, const char *name)
{
    return body->findChild<CustomTextField *>(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs all slots on one instance, so m_result would carry over from test to test if init()
// did not empty it.
class ProductDialogTest : public QObject {
    Q_OBJECT

    std::optional<ProductDialogResult> m_result;

    // The caller owns the body. Its onSubmit points back at this test object, which outlives the
    // bodies because they are locals of the tests.
    std::unique_ptr<ProductDialogBody> make(ProductDialogBody::Setup setup)
    {
        auto body = std::make_unique<ProductDialogBody>(std::move(setup));
        body->onSubmit = [this](ProductDialogResult result) {
            m_result = result;
        };
        body->resize(700, 900);
        // Simulated clicks and keys need a shown widget to arrive.
        body->show();
        return body;
    }

    // Collects the messages of the bars in the whole window, as opposed to the errorText() that a
    // single field shows below itself.
    QStringList errors(QWidget *body) const
    {
        QStringList messages;
        for (FlushBar *bar : body->window()->findChildren<FlushBar *>())
            messages << bar->message();
        return messages;
    }

private Q_SLOTS:
    void init() { m_result.reset(); }

    void aNewPositionStartsEmptyWithTheFirstRateAndSerialNumbers()
    {
        auto body = make({.taxes = productDialogTaxes});
        QCOMPARE(body->chosenTax(), productDialogTaxes.first());
        QVERIFY(body->serial());
        QVERIFY(!body->service());
        QVERIFY(!body->fractions());
        QVERIFY(productDialogField(body.get(), "nameField")->text().isEmpty());
        QVERIFY(productDialogField(body.get(), "numberField")->text().isEmpty());
        // isHidden() asks for the label's own hidden flag; isVisible() would also be false if
        // merely a parent were not shown.
        QVERIFY(body->findChild<QWidget *>(QStringLiteral("serialWarningLabel"))->isHidden());
    }

    // The product name's list offers to choose none in the name's own gender.
    void theNameListOffersNoProductNameAsGerman()
    {
        auto body = make({.taxes = productDialogTaxes, .parts = std::make_shared<FakePartRepository>()});
        // The input can take keyboard focus only in an active window, and activation is
        // asynchronous, so the click has to wait for it.
        QApplication::setActiveWindow(body.get());
        QVERIFY(QTest::qWaitForWindowActive(body.get()));
        CustomTextField *name = productDialogField(body.get(), "nameField");
        QTest::mouseClick(name->inputWidget(), Qt::LeftButton);
        // The repository holds no products, so the row for choosing none is the whole list.
        // Comparing the full list also catches an extra row.
        QTRY_COMPARE(openSuggestionRows(name), QStringList{QStringLiteral("Keine Produktbezeichnung")});
    }

    // The devices field is labelled with the plural; its rows name one device: "Gerät erstellen".
    void theDevicesListOffersToCreateOneDevice()
    {
        auto devices = std::make_shared<FakeDeviceRepository>();
        auto body = make({.taxes = productDialogTaxes, .devicesRepository = devices});
        QApplication::setActiveWindow(body.get());
        QVERIFY(QTest::qWaitForWindowActive(body.get()));
        CustomTextField *field = productDialogField(body.get(), "devicesField");
        QTest::mouseClick(field->inputWidget(), Qt::LeftButton);
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Pixel"));
        // Waits for the right row first. The check for the wrong one would pass trivially while
        // the list is still closed or empty.
        QTRY_VERIFY(openSuggestionRows(field).contains(QStringLiteral("Gerät erstellen")));
        QVERIFY(!openSuggestionRows(field).contains(QStringLiteral("Geräte erstellen")));
    }

    void withoutATaxRateNothingIsHandedOver()
    {
        // With no rates there is no first one to preselect. Name and count are filled in below so
        // that the missing rate is what stops submit().
        auto body = make({.taxes = {}});
        productDialogField(body.get(), "nameField")->setText(QStringLiteral("Akku"));
        productDialogField(body.get(), "countField")->setText(QStringLiteral("2"));
        QVERIFY(!body->submit());
        QVERIFY(!m_result);
        QVERIFY(
            errors(body.get()).contains(QStringLiteral("Es muss ein Steuersatz für das Produkt ausgewählt werden")));
    }

    void theSwitchesFollowTheirRules_data()
    {
        QTest::addColumn<QList<int>>("presses"); // switch index * 2 + value
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("fractions");
        QTest::addColumn<bool>("serial");
        // Packs a switch and its new value into one int so that a row can list several presses in
        // order. Switch index 1 turned on gives 1 * 2 + 1 = 3.
        const auto press = [](int which, bool value) {
            return which * 2 + (value ? 1 : 0);
        };
        using S = ProductDialogBody;
        // A new position starts with serial numbers on, so the last false is a change: becoming a
        // service turns them off.
        QTest::newRow("service on") << QList<int>{press(S::serviceSwitch, true)} << true << false << false;
        // One press changes all three: fractions exist only on a service, so the service comes on
        // with them, and serial numbers go off.
        QTest::newRow("fractions on makes a service")
            << QList<int>{press(S::fractionsSwitch, true)} << true << true << false;
        // Leaving the service takes the fractions along, but serial numbers stay off; the starting
        // value is not restored.
        QTest::newRow("service off drops fractions")
            << QList<int>{press(S::fractionsSwitch, true), press(S::serviceSwitch, false)} << false << false << false;
        // Serial numbers exclude a service, and the fractions that depend on the service go with
        // it.
        QTest::newRow("serial on ends the service")
            << QList<int>{press(S::fractionsSwitch, true), press(S::serialSwitch, true)} << false << false << true;
    }
    void theSwitchesFollowTheirRules()
    {
        QFETCH(QList<int>, presses);
        QFETCH(bool, service);
        QFETCH(bool, fractions);
        QFETCH(bool, serial);
        auto body = make({.taxes = productDialogTaxes});
        // Undoes the packing: 3 / 2 = 1 is the switch and 3 % 2 = 1 means on. The presses run in
        // order, as a later one builds on the state left by the earlier.
        for (int press : presses)
            body->setSwitch(press / 2, press % 2 == 1);
        QCOMPARE(body->service(), service);
        QCOMPARE(body->fractions(), fractions);
        QCOMPARE(body->serial(), serial);
        // setSwitch() is called directly, not by a click, so the check box has to be brought in
        // line with the state by the body.
        QCOMPARE(body->findChild<QCheckBox *>(QStringLiteral("serviceSwitch"))->isChecked(), service);
        // A service hides the count. isVisibleTo() judges this relative to the body, whatever the
        // state of the window.
        QCOMPARE(productDialogField(body.get(), "countField")->isVisibleTo(body.get()), !service);
    }

    void aServiceGetsTheCountOneAndAGermanPriceReadsAsItsNumber()
    {
        auto body = make({.taxes = productDialogTaxes});
        productDialogField(body.get(), "nameField")->setText(QStringLiteral("Reinigung"));
        body->setSwitch(ProductDialogBody::serviceSwitch, true);
        // German notation: the point groups thousands and the comma starts the decimals, so this
        // reads as 1234.5.
        productDialogField(body.get(), "purchasePriceField")->setText(QStringLiteral("1.234,50"));
        productDialogField(body.get(), "b2cPriceField")->setText(QStringLiteral("12,5"));
        QVERIFY(body->submit());
        // No count was entered; the hidden field does not block submit() and the position gets 1.
        QCOMPARE(m_result->count, 1);
        QCOMPARE(m_result->purchasePrice, 1234.5);
        QCOMPARE(m_result->part.priceBruttoB2C, 12.5);
        QVERIFY(m_result->part.service);
        // The number field was left empty, and that is handed over as it is instead of being
        // refused.
        QVERIFY(m_result->part.partNumber.isEmpty());
    }

    // The prices are money: typed by keys, whole cents go through as typed, a fraction of a cent or text
    // that is no number is refused under the field and nothing is handed over.
    void thePricesTakeWholeCents_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("taken");    // NaN: refused
        QTest::addColumn<QString>("message"); // under the field when refused
        // NaN marks a refused row within the double column. It is unequal to everything, itself
        // included, so the test has to ask std::isnan().
        const double refused = std::numeric_limits<double>::quiet_NaN();
        const QString cents = QStringLiteral("Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben");
        const QString noNumber = QStringLiteral("Bitte eine gültige Dezimalzahl eingeben");
        QTest::newRow("B2C price in cents") << "b2cPriceField"
                                            << "19,99" << 19.99 << QString();
        QTest::newRow("B2C price beyond cents") << "b2cPriceField"
                                                << "19,999" << refused << cents;
        // A point followed by three digits would look like a thousands group, but after a leading
        // zero it is read as a decimal point: 0.5, not 500.
        QTest::newRow("B2C price: half a euro with a point") << "b2cPriceField"
                                                             << "0.500" << 0.5 << QString();
        // The counterpart to the row above: with a digit other than zero in front, the point
        // groups thousands and the result is 1299, not a price beyond cents.
        QTest::newRow("B2C price: thousands") << "b2cPriceField"
                                              << "1.299" << 1299.0 << QString();
        // Parsers for floating-point numbers commonly take this as 1000; as a price it is refused
        // as no number at all.
        QTest::newRow("B2C price: an exponent") << "b2cPriceField"
                                                << "1e3" << refused << noNumber;
        QTest::newRow("B2B price beyond cents") << "b2bPriceField"
                                                << "8,405" << refused << cents;
        QTest::newRow("purchase price in cents") << "purchasePriceField"
                                                 << "7,35" << 7.35 << QString();
        QTest::newRow("purchase price beyond cents") << "purchasePriceField"
                                                     << "7,355" << refused << cents;
        // Read as a decimal because of the leading zero, so it is refused for its third decimal
        // place and not taken as 1 euro.
        QTest::newRow("purchase price: a tenth of a cent with a point") << "purchasePriceField"
                                                                        << "0.001" << refused << cents;
    }
    void thePricesTakeWholeCents()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, taken);
        QFETCH(QString, message);
        auto body = make({.taxes = productDialogTaxes});
        productDialogField(body.get(), "nameField")->setText(QStringLiteral("Reinigung"));
        // As a service the position needs no count, so the price under test decides alone whether
        // submit() passes.
        body->setSwitch(ProductDialogBody::serviceSwitch, true);
        CustomTextField *price = body->findChild<CustomTextField *>(field);
        QTest::mouseClick(price->inputWidget(), Qt::LeftButton);
        QTest::keyClicks(price->inputWidget(), typed);
        // Typing must leave the text as it is, letters included; otherwise "1e3" could lose its
        // "e" on the way and the refusal would never be tested.
        QCOMPARE(price->text(), typed);
        if (std::isnan(taken)) {
            QVERIFY(!body->submit());
            QVERIFY(!m_result);
            QCOMPARE(price->errorText(), message);
            return;
        }
        QVERIFY(body->submit());
        QVERIFY(m_result);
        // The typed field decides which member of the result is compared. The last branch stands
        // for b2bPriceField, so a row with a new field needs its own branch.
        if (field == QStringLiteral("purchasePriceField"))
            QCOMPARE(m_result->purchasePrice, taken);
        else if (field == QStringLiteral("b2cPriceField"))
            QCOMPARE(m_result->part.priceBruttoB2C, taken);
        else
            QCOMPARE(m_result->part.priceNettoB2B, taken);
    }

    void anExistingProductLocksItsMasterDataUntilTheNameIsTyped()
    {
        auto body = make({.taxes = productDialogTaxes});
        Part stored = partsTestPart(partsTestPartJson("DSP-1", "Display", 3, false));
        // The record's own rate is tax-19, which is not among the offered ones. The second rate is
        // used because it differs from the preselected first, so the check below proves that it
        // came from the product.
        stored.tax = productDialogTaxes.at(1);
        body->chooseProduct(stored);
        QCOMPARE(body->chosenProduct()->partNumber, QStringLiteral("DSP-1"));
        QCOMPARE(productDialogField(body.get(), "countField")->text(), QStringLiteral("1"));
        QCOMPARE(body->chosenTax(), productDialogTaxes.at(1));
        QVERIFY(!productDialogField(body.get(), "numberField")->inputWidget()->isEnabled());
        QVERIFY(!body->findChild<QCheckBox *>(QStringLiteral("serialSwitch"))->isEnabled());
        // The lock holds in setSwitch() itself and not just in the disabled check box: the call is
        // ignored while a product is chosen.
        body->setSwitch(ProductDialogBody::serialSwitch, true);
        QVERIFY(!body->serial());
        QCOMPARE(productDialogField(body.get(), "b2cPriceField")->text(), QStringLiteral("49,90"));

        productDialogField(body.get(), "nameField")->focusInput();
        // A single typed letter lets go of the chosen product, as the name may now mean another
        // one. The master data unlocks, but the fields keep their contents, so the old number is
        // still there to be edited.
        QTest::keyClick(productDialogField(body.get(), "nameField")->inputWidget(), Qt::Key_X);
        QVERIFY(!body->chosenProduct());
        QVERIFY(productDialogField(body.get(), "numberField")->inputWidget()->isEnabled());
        QCOMPARE(productDialogField(body.get(), "numberField")->text(), QStringLiteral("DSP-1"));
    }

    void aPositionOpensWithItsCountPriceAndDevices()
    {
        Device device;
        device.model = QStringLiteral("iPhone 12");
        device.manufacturer.name = QStringLiteral("Apple");
        // A source in the position dialog counts as a chosen product, as if it had been picked
        // from the list. The count of 4 replaces the 1 that choosing a product fills in.
        auto body = make({.taxes = productDialogTaxes,
                          .source = partsTestPart(partsTestPartJson("DSP-1", "Display")),
                          .count = 4,
                          .purchasePrice = 12.5,
                          .devices = QList<Device>{device}});
        QCOMPARE(productDialogField(body.get(), "countField")->text(), QStringLiteral("4"));
        QCOMPARE(productDialogField(body.get(), "purchasePriceField")->text(), QStringLiteral("12,50"));
        QCOMPARE(body->chosenDevices().size(), 1);
        QVERIFY(body->chosenProduct());
    }

    void theEditorKeepsSerialNumbersOffForAProductWithout()
    {
        Part stored = partsTestPart(partsTestPartJson("DSP-1", "Display", 3, false));
        auto body = make({.mode = ProductDialogBody::Mode::editor, .taxes = productDialogTaxes, .source = stored});
        // The editor's box begins with an entry for no rate, so the offered rates start at index
        // 1.
        QCOMPARE(body->findChild<QComboBox *>(QStringLiteral("taxComboBox"))->itemText(0),
                 QStringLiteral("Kein Steuersatz"));
        // The stored product has no serial numbers, and the editor refuses to turn them on; the
        // check box must go back to off as well.
        body->setSwitch(ProductDialogBody::serialSwitch, true);
        QVERIFY(!body->serial());
        QVERIFY(!body->findChild<QCheckBox *>(QStringLiteral("serialSwitch"))->isChecked());

        Part serial = partsTestPart(partsTestPartJson("DSP-2", "Display", 3, true));
        auto other = make({.mode = ProductDialogBody::Mode::editor, .taxes = productDialogTaxes, .source = serial});
        other->setSwitch(ProductDialogBody::serialSwitch, false);
        QVERIFY(!other->serial());
        // Off and on again is allowed here. The rule looks at the stored product, not at the
        // current position of the switch, so an accidental press can be undone.
        other->setSwitch(ProductDialogBody::serialSwitch, true);
        QVERIFY(other->serial());
    }

    void theEditorOfAProductWithoutRateAsksForOneAndHandsOverAnEmptyNumber()
    {
        Part stored = partsTestPart(partsTestPartJson("DSP-1", "Display"));
        stored.tax.reset();
        auto body = make({.mode = ProductDialogBody::Mode::editor, .taxes = productDialogTaxes, .source = stored});
        // Unlike a new position, the editor does not fall back to the first rate when the product
        // has none.
        QVERIFY(!body->chosenTax());
        productDialogField(body.get(), "numberField")->setText(QString());
        QVERIFY(!body->submit());
        QVERIFY(
            errors(body.get()).contains(QStringLiteral("Es muss ein Steuersatz für das Produkt ausgewählt werden")));
        // Index 0 is the entry for no rate, so 1 picks the first offered rate, 19. The same body
        // can be submitted again after a refusal.
        body->findChild<QComboBox *>(QStringLiteral("taxComboBox"))->setCurrentIndex(1);
        QVERIFY(body->submit());
        QVERIFY(m_result->part.partNumber.isEmpty());
        QCOMPARE(m_result->part.tax, productDialogTaxes.first());
    }

    void devicesToggledInTheEditorLeaveTheProductAlone()
    {
        Device device;
        device.model = QStringLiteral("Galaxy S21");
        Part stored = partsTestPart(partsTestPartJson("DSP-1", "Display"));
        stored.devices = {device};
        auto body = make({.mode = ProductDialogBody::Mode::editor, .taxes = productDialogTaxes, .source = stored});
        // The device is already chosen because it came with the product, so toggling removes it.
        // Only the body's own selection changes; the product keeps its one device.
        body->toggleDevice(device);
        QVERIFY(body->chosenDevices().isEmpty());
        QCOMPARE(stored.devices.size(), 1);
    }
};

MORVANTIS_TEST(ProductDialogTest)
#include "product_dialog_test.moc"
