// The real program against the test backend with the demo shop: the general settings are reached from
// the settings page, shop data and a tax rate are saved, and both are found again on reopening.
//
// With MORVANTIS_SCREENSHOT_DIR set, the hub and the pages are saved there.

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "features/settings/general_settings/blocs/shop_data_bloc.h"
#include "features/settings/general_settings/screens/general_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_shop_data_screen.h"
#include "features/settings/general_settings/screens/general_settings_tax_screen.h"
#include "navigation/home/home_bloc.h"
#include "settings_hub_steps.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace settings;

using namespace Qt::StringLiterals;

class GeneralSettingsEndToEndTest : public QObject, SettingsHubSteps {
    Q_OBJECT

    void grab(const QString &name) { wholeprogram::screenshot(&harness().view(), name); }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    void shopDataAndATaxRateAreSavedAndFoundAgain()
    {
        HomeScreen *home = signInToDemo();
        QVERIFY(home);

        // Settings, then "Allgemeine Einstellungen".
        HomeBloc *homeBloc = harness().morvantis()->homeSession()->home();
        homeBloc->add(HomeChangeMenu{.status = HomeStatus::settings});
        QTRY_VERIFY(home->currentPage() && home->currentPage()->objectName() == u"settingsScreen"_s);
        QWidget *general = nullptr;
        for (QLabel *title : home->currentPage()->findChildren<QLabel *>(u"tileTitle"_s)) {
            if (title->text() == u"Allgemeine Einstellungen"_s)
                general = title->parentWidget();
        }
        QVERIFY(general);
        QTest::mouseClick(general, Qt::LeftButton);
        QTRY_VERIFY(hub());
        QCOMPARE(hub()->tileButtons().size(), 18);
        grab(u"general_settings_hub"_s);

        // Shop data: a new street is saved; the page's holder is new on every visit.
        auto *shopData = openTile<GeneralSettingsShopDataScreen>(0);
        QPointer<ShopDataBloc> firstHolder = shopData->findChild<ShopDataBloc *>();
        QVERIFY(firstHolder);
        CustomTextField *street = shopData->findChild<CustomTextField *>(u"streetField"_s);
        QCOMPARE(street->text(), u"Torstraße 112"_s);
        street->setText(u"Torstraße 113"_s);
        grab(u"general_settings_shop_data"_s);
        shopData->save();
        QTRY_COMPARE(harness().backend().requestCount("PUT", u"/shops/1001"_s), 1);
        QTRY_VERIFY(notices().contains(u"Gespeichert: die Shop-Daten wurden erfolgreich gespeichert"_s));
        // Every workstation learns of the save through the shop topic.
        QTRY_COMPARE(harness().backend().record(u"shops"_s, u"1001"_s)->value("street", std::string()),
                     std::string("Torstraße 113"));
        leave(shopData);
        QTRY_VERIFY(!firstHolder); // closed with its page

        // A tax rate: a new row 16,5.
        auto *tax = openTile<GeneralSettingsTaxScreen>(16);
        QTRY_COMPARE(tax->rateFields().size(), 3);
        QTest::mouseClick(tax->findChild<QAbstractButton *>(u"addTaxButton"_s), Qt::LeftButton);
        QTRY_COMPARE(tax->rateFields().size(), 4);
        CustomTextField *rate = tax->rateFields().last();
        rate->focusInput();
        rate->setText(QString());
        QTest::keyClicks(rate->inputWidget(), u"16,5"_s);
        QTest::keyClick(rate->inputWidget(), Qt::Key_Return);
        grab(u"general_settings_tax_rates"_s);
        tax->save();
        QTRY_COMPARE(harness().backend().requestCount("PUT", u"/shops/1001"_s), 2);
        QTRY_VERIFY(notices().contains(u"Gespeichert: die Steuersätze wurden erfolgreich gespeichert"_s));
        leave(tax);

        // Reopened, both are there.
        QTRY_VERIFY(harness().backend().requestCount("GET", u"/shops/current"_s) > 0);
        auto *again = openTile<GeneralSettingsShopDataScreen>(0);
        QTRY_COMPARE(again->findChild<CustomTextField *>(u"streetField"_s)->text(), u"Torstraße 113"_s);
        QVERIFY(again->findChild<ShopDataBloc *>());
        leave(again);
        auto *taxAgain = openTile<GeneralSettingsTaxScreen>(16);
        QTRY_COMPARE(taxAgain->rateFields().size(), 4);
        QStringList rates;
        for (CustomTextField *field : taxAgain->rateFields())
            rates << field->text();
        QVERIFY2(rates.contains(u"16,50"_s), qPrintable(rates.join(u", "_s)));
        leave(taxAgain);

        // The hub's back button leads to the settings hub, not the dashboard.
        QTest::mouseClick(hub()->findChild<QAbstractButton *>(u"backButton"_s), Qt::LeftButton);
        QTRY_VERIFY(home->currentPage() && home->currentPage()->objectName() == u"settingsScreen"_s);
    }
};

MORVANTIS_TEST(GeneralSettingsEndToEndTest)
#include "general_settings_end_to_end_test.moc"
