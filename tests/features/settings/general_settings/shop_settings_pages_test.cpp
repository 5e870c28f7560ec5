#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/settings/general_settings/blocs/email_text_bloc.h"
#include "features/settings/general_settings/blocs/invoice_settings_bloc.h"
#include "features/settings/general_settings/blocs/kiosk_settings_bloc.h"
#include "features/settings/general_settings/blocs/kva_bloc.h"
#include "features/settings/general_settings/blocs/maintenance_settings_bloc.h"
#include "features/settings/general_settings/blocs/order_list_settings_bloc.h"
#include "features/settings/general_settings/screens/general_settings_email_text_screen.h"
#include "features/settings/general_settings/screens/general_settings_invoice_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_kiosk_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_kva_screen.h"
#include "features/settings/general_settings/screens/general_settings_order_list_screen.h"
#include "features/settings/general_settings/screens/general_settings_pages.h"
#include "features/settings/general_settings/screens/order_list_time_dialog.h"
#include "general_settings_fixture.h"
#include "offer_components/email_template_component.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace settings;

using namespace Qt::StringLiterals;

namespace {

QString shopPagesDump(const Json &value)
{
    return QString::fromStdString(value.dump());
}

QStringList shopPagesNotices(QWidget *page)
{
    QStringList texts;
    for (FlushBar *bar : page->window()->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}

CustomTextField *shopPagesField(QWidget *page, const QString &name)
{
    auto *field = page->findChild<CustomTextField *>(name);
    if (!field)
        qFatal("no field %s", qPrintable(name));
    return field;
}

} // namespace

// The notes, maintenance, order list and kiosk pages on the test backend: what they show, refuse and
// send.
class ShopSettingsPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    GeneralSettingsFixture &f() { return *m_fixture; }

    void waitForSaves(int count) { QTRY_COMPARE_WITH_TIMEOUT(f().saves(), count, 10000); }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<GeneralSettingsFixture>();
        m_dialogs = std::make_shared<ScriptedDialogService>();
    }
    void cleanup() { m_fixture.reset(); }

    void invoiceNotesUpToAThousandCharactersAreSavedAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::newRow("1000 characters") << QString(1000, u'x') << true;
        QTest::newRow("1001 characters") << QString(1001, u'x') << false;
        QTest::newRow("blanks only") << u"   "_s << true;
        QTest::newRow("placeholder") << u"Rechnung {rechnungsnummer} für {anrede} {nachname}"_s << true;
        QTest::newRow("empty") << QString() << false;
    }
    void invoiceNotesUpToAThousandCharactersAreSavedAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        InvoiceSettingsBloc bloc(f().repository, f().currentShop());
        GeneralSettingsInvoiceSettingsScreen page(bloc);
        page.show();
        shopPagesField(&page, u"invoiceTextField"_s)->setText(text);
        page.save();
        if (!sent) {
            QVERIFY(!shopPagesField(&page, u"invoiceTextField"_s)->errorText().isEmpty());
            if (!text.isEmpty())
                QCOMPARE(shopPagesField(&page, u"invoiceTextField"_s)->errorText(),
                         u"Der eingegebene Text ist zu lang"_s);
            runUntilIdle();
            QCOMPARE(f().savesStarted(), 0);
            QCOMPARE(f().saves(), 0);
            return;
        }
        QTRY_COMPARE(bloc.state().status, InvoiceSettingsStatus::saved);
        QCOMPARE(f().lastSave()["invoice_text"].get<std::string>(), text.toStdString());
        QTRY_VERIFY(shopPagesNotices(&page).contains(
            u"Gespeichert: die Rechnungs-Einstellungen wurden erfolgreich gespeichert"_s));
    }

    // A stored 25 shows "25,00"; German input with thousands separators is read, not refused; the
    // switch keeps the typed texts; a failed save names the page.
    void theDeclinedEstimateFeeReadsGermanNumbers()
    {
        KVABloc bloc(f().repository, f().currentShop().copyWith({.kvaCost = 25.0, .kvaFooter = u"Hinweis"_s}));
        GeneralSettingsKVAScreen page(bloc);
        page.show();
        QCOMPARE(shopPagesField(&page, u"kvaCostField"_s)->text(), u"25,00"_s);
        shopPagesField(&page, u"kvaCostField"_s)->setText(u"1.234,50"_s);
        shopPagesField(&page, u"kvaFooterField"_s)->setText(u"Neuer Hinweis"_s);
        page.findChild<QCheckBox *>(u"advancedKvaSwitch"_s)->click();
        QCOMPARE(bloc.state().status, KVAStatus::initial);
        QCOMPARE(shopPagesField(&page, u"kvaCostField"_s)->text(), u"1.234,50"_s);
        QCOMPARE(f().saves(), 0);
        page.save();
        QTRY_COMPARE(bloc.state().status, KVAStatus::saved);
        const Json body = f().lastSave();
        QCOMPARE(body["kva_cost"].get<double>(), 1234.5);
        QCOMPARE(shopPagesDump(body["advanced_kva"]), u"true"_s);
        QCOMPARE(body["kva_footer"].get<std::string>(), std::string("Neuer Hinweis"));

        shopPagesField(&page, u"kvaCostField"_s)->setText(u"12,5,0"_s);
        page.save();
        QCOMPARE(shopPagesField(&page, u"kvaCostField"_s)->errorText(), u"Bitte eine gültige Dezimalzahl eingeben"_s);
        QCOMPARE(f().saves(), 1);

        f().backend().respond("PUT", u"/shops/7"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        shopPagesField(&page, u"kvaCostField"_s)->setText(u"0"_s);
        page.save();
        QTRY_COMPARE(bloc.state().status, KVAStatus::error);
        QTRY_VERIFY(shopPagesNotices(&page).join(u'|').contains(
            u"Fehler: beim Speichern der Kostenvoranschlag-Einstellungen ist ein Fehler aufgetreten ("_s));
    }

    void orderListTimesReadAsClockTimes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << 0 << u"00:00 Uhr"_s;
        QTest::newRow("half past seven") << 450 << u"07:30 Uhr"_s;
        QTest::newRow("last") << 1410 << u"23:30 Uhr"_s;
        QTest::newRow("off the grid") << 455 << u"07:35 Uhr"_s;
    }
    void orderListTimesReadAsClockTimes()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(orderListTimeText(minutes), text);
    }

    // 450 shows "07:30 Uhr"; "Keine Benachrichtigung" sends null, an empty address goes as null, one
    // with blanks as typed; cancelling keeps the time.
    void theOrderListTimeComesFromItsDialog()
    {
        Shop shop = f().currentShop();
        shop.shopDetails = shop.shopDetails->copyWith({.orderListTime = std::make_optional(std::optional<int>(450))});
        OrderListSettingsBloc bloc(f().repository, shop);
        GeneralSettingsOrderListScreen page(bloc, m_dialogs);
        page.show();
        auto *time = page.findChild<QLabel *>(u"orderListTimeLabel"_s);
        QCOMPARE(time->text(), u"07:30 Uhr"_s);

        m_dialogs->dialogResults.enqueue(QDialog::Rejected);
        page.chooseTime();
        QTRY_COMPARE(m_dialogs->shownDialogs.size(), 1);
        QCOMPARE(time->text(), u"07:30 Uhr"_s);
        m_dialogs->dialogResults.enqueue(OrderListTimeDialog::noNotificationResult());
        page.chooseTime();
        QTRY_COMPARE(time->text(), u"Keine Benachrichtigung"_s);
        page.save();
        QTRY_COMPARE(bloc.state().status, OrderListSettingsStatus::saved);
        QCOMPARE(shopPagesDump(f().lastSave()["shop_details"]["order_list_time"]), u"null"_s);
        QCOMPARE(shopPagesDump(f().lastSave()["shop_details"]["order_list_email"]), u"null"_s);

        m_dialogs->dialogResults.enqueue(OrderListTimeDialog::resultForMinutes(1410));
        page.chooseTime();
        QTRY_COMPARE(time->text(), u"23:30 Uhr"_s);
        shopPagesField(&page, u"orderListEmailField"_s)->setText(u" bestellung@example.de "_s);
        page.save();
        waitForSaves(2);
        QTRY_COMPARE(bloc.state().status, OrderListSettingsStatus::saved);
        QCOMPARE(shopPagesDump(f().lastSave()["shop_details"]["order_list_time"]), u"1410"_s);
        QCOMPARE(shopPagesDump(f().lastSave()["shop_details"]["order_list_email"]), u"\" bestellung@example.de \""_s);
    }

    // The dialog: the stored time is marked, "Übernehmen" without a choice gives nothing, a double
    // click takes the time at once.
    void theTimeDialogMarksAndTakes()
    {
        OrderListTimeDialog offGrid(455);
        QCOMPARE(offGrid.list()->count(), 48);
        QVERIFY(offGrid.list()->selectedItems().isEmpty());
        OrderListTimeDialog unset(std::nullopt);
        QSignalSpy unsetFinished(&unset, &OrderListTimeDialog::finished);
        unset.findChild<QAbstractButton *>(u"takeTimeButton"_s)->click();
        QCOMPARE(orderListTimeFromResult(unsetFinished.at(0).at(0).toInt()), std::nullopt);

        OrderListTimeDialog dialog(450);
        QCOMPARE(dialog.list()->currentRow(), 15);
        QSignalSpy finished(&dialog, &OrderListTimeDialog::finished);
        QListWidgetItem *last = dialog.list()->item(47);
        Q_EMIT dialog.list()->itemDoubleClicked(last);
        QCOMPARE(orderListTimeFromResult(finished.at(0).at(0).toInt()), std::optional<int>(1410));
        dialog.findChild<QAbstractButton *>(u"noNotificationButton"_s)->click();
        QCOMPARE(orderListTimeFromResult(finished.at(1).at(0).toInt()), std::optional<int>(-1));
    }

    void kioskPinsReadAsTheNumberTheShopStores_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pin"); // -1: refused
        QTest::newRow("leading zeros") << u"0042"_s << 42;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("largest") << u"2147483647"_s << 2147483647;
        QTest::newRow("too big") << u"2147483648"_s << -1;
        QTest::newRow("far too big") << u"99999999999999999999999"_s << -1;
        QTest::newRow("sign") << u"-1"_s << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void kioskPinsReadAsTheNumberTheShopStores()
    {
        QFETCH(QString, text);
        QFETCH(int, pin);
        QCOMPARE(parseKioskPin(text), pin < 0 ? std::nullopt : std::optional<int>(pin));
    }

    // "0042" stores 42 behind password echo; an empty address goes as null; the switches and the link.
    void theKioskPageStoresThePinAsANumber()
    {
        KioskSettingsBloc bloc(f().repository, f().currentShop());
        GeneralSettingsKioskSettingsScreen page(bloc);
        page.show();
        CustomTextField *pin = shopPagesField(&page, u"kioskPinField"_s);
        QCOMPARE(pin->text(), u"1234"_s);
        QVERIFY(pin->obscureText());
        pin->setText(u"99999999999"_s);
        page.save();
        QCOMPARE(pin->errorText(), u"Bitte eine PIN aus höchstens neun Ziffern eingeben"_s);
        QCOMPARE(f().saves(), 0);

        pin->setText(u"0042"_s);
        page.findChild<QCheckBox *>(u"showPricesSwitch"_s)->click();
        page.save();
        QTRY_COMPARE(bloc.state().status, KioskSettingsStatus::saved);
        const Json body = f().lastSave();
        QCOMPARE(shopPagesDump(body["shop_details"]["kiosk_pin"]), u"42"_s);
        QCOMPARE(shopPagesDump(body["shop_details"]["kiosk_notification_email"]), u"null"_s);
        QCOMPARE(shopPagesDump(body["show_prices"]), u"false"_s); // stored true, switched off
        QCOMPARE(shopPagesDump(body["enable_external_kiosk"]), u"false"_s);

        page.findChild<QAbstractButton *>(u"copyKioskLinkButton"_s)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), kioskPublicLink(7));
        QVERIFY(kioskPublicLink(7).endsWith(u"/frontend/kiosk/store/7"_s));
        QTRY_VERIFY(shopPagesNotices(&page).contains(u"Kopiert: Der Link wurde kopiert."_s));
    }

    // The first save sends all ten templates (missing ones empty, one per category), the bits of the
    // categories without a section as loaded, and an empty BCC as the empty text.
    void theMailPageSendsTenTemplatesAndKeepsForeignBits()
    {
        ShopEmailSettings settings;
        settings.shopNumber = 7;
        settings.customEmailEnable = (1 << 0) | (1 << 8) | (1 << 9) | (1 << 4);
        settings.bccEmail = u"archiv@example.de"_s;
        settings.emailSignature = u"Ihr Team"_s;
        settings.kvaEmail = u"Ihr KVA"_s;
        settings.invoiceEmail = u"Ihre Rechnung"_s;
        const QList<EmailTemplate> stored{
            {.shopNumber = 7, .category = EmailCategory::status, .subject = u"Status neu"_s, .content = u"Text"_s},
            {.shopNumber = 7, .category = EmailCategory::status, .subject = u"Zweiter"_s, .content = u"X"_s},
            {.shopNumber = 7, .category = EmailCategory::codeRequest, .subject = u"Code"_s, .content = u"C"_s}};
        EmailTextBloc bloc(f().repository,
                           f().currentShop().copyWith({.emailSettings = settings, .emailTemplates = stored}));
        GeneralSettingsEmailTextScreen page(bloc);
        page.show();
        EmailTemplateComponent *status = page.section(4);
        QVERIFY(status->isExtended());
        QCOMPARE(status->subjectField()->text(), u"Status neu"_s);
        shopPagesField(&page, u"bccEmailField"_s)->setText(u"ohne-at"_s);
        page.save();
        QCOMPARE(shopPagesField(&page, u"bccEmailField"_s)->errorText(), u"Bitte gültige E-Mail eingeben"_s);
        shopPagesField(&page, u"bccEmailField"_s)->setText(QString());
        // The job section switched to its own template: its empty plain text is not checked then.
        bloc.add(EmailTextEvent::SetCustomEmailEnable{true, EmailCategory::job});
        QVERIFY(page.section(1)->isExtended());
        bloc.add(EmailTextEvent::SetCustomEmailEnable{false, EmailCategory::status});
        QVERIFY(!status->isExtended());
        QCOMPARE(f().saves(), 0);
        page.save();
        QTRY_COMPARE(bloc.state().status, EmailTextStatus::saved);
        const Json body = f().lastSave();
        QCOMPARE(body["shop_email_settings"]["custom_email_enable"].get<int>(),
                 (1 << 0) | (1 << 8) | (1 << 9) | (1 << 1));
        QCOMPARE(shopPagesDump(body["shop_email_settings"]["bcc_email"]), u"\"\""_s);
        const Json templates = body["shop_email_templates"];
        QCOMPARE(templates.size(), size_t(10));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(templates[i]["category"].get<int>(), i);
        QCOMPARE(templates[4]["subject"].get<std::string>(), std::string("Status neu")); // hidden, still sent
        QCOMPARE(templates[9]["subject"].get<std::string>(), std::string("Code"));
        QCOMPARE(templates[5]["subject"].get<std::string>(), std::string());
    }

    void anotherPagesSaveMeanwhileSurvives_data()
    {
        QTest::addColumn<GeneralSettingsTile>("tile");
        QTest::newRow("invoices") << GeneralSettingsTile::invoiceSettings;
        QTest::newRow("cost estimates") << GeneralSettingsTile::kva;
        QTest::newRow("maintenance") << GeneralSettingsTile::maintenance;
        QTest::newRow("order list") << GeneralSettingsTile::orderList;
        QTest::newRow("kiosk") << GeneralSettingsTile::kiosk;
        QTest::newRow("checklist") << GeneralSettingsTile::checklist;
        QTest::newRow("mail server") << GeneralSettingsTile::smtp;
        QTest::newRow("mail texts") << GeneralSettingsTile::emailText;
    }
    void anotherPagesSaveMeanwhileSurvives()
    {
        QFETCH(GeneralSettingsTile, tile);
        ShopSmtp smtp;
        smtp.shopNumber = 7;
        smtp.host = u"smtp.example.de"_s;
        smtp.port = 465;
        smtp.username = u"werkstatt@example.de"_s;
        smtp.password = u"geheim-123"_s;
        ShopEmailSettings mail;
        mail.emailSignature = u"Ihr Team"_s;
        mail.jobEmail = u"Auftrag"_s;
        mail.kvaEmail = u"KVA"_s;
        mail.invoiceEmail = u"Rechnung"_s;
        const Shop opened = f().currentShop().copyWith({.kvaFooter = u"KVA"_s,
                                                        .invoiceText = u"Rechnung"_s,
                                                        .emailSettings = mail,
                                                        .shopSmtp = std::make_optional(std::optional(smtp))});
        Shop newest = opened.copyWith({.name = u"Anderswo gespeichert"_s});
        GeneralSettingsPageServices services;
        services.shops = f().repository;
        services.dialogs = m_dialogs;
        services.shop = opened;
        services.currentShop = [newest] {
            return std::optional<Shop>(newest);
        };
        std::unique_ptr<QWidget> page(buildGeneralSettingsPage(tile, services));
        QVERIFY(page);
        page->show();
        auto *frame = qobject_cast<SettingsPageFrame *>(page.get());
        QVERIFY(frame);
        frame->saveButton()->click();
        waitForSaves(1);
        QCOMPARE(f().lastSave()["name"].get<std::string>(), std::string("Anderswo gespeichert"));
    }
};

MORVANTIS_TEST(ShopSettingsPagesTest)
#include "shop_settings_pages_test.moc"
