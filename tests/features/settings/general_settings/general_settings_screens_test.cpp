/*
 * Drives the general settings hub and several of its pages as a user would and checks the texts
 * shown, the dialogs asked for and the requests that reach the test backend. Apart from the hub, a
 * test builds a holder on the fixture's repository, puts a page or dialog on it, acts on the
 * widgets and then waits for the holder's status. The fixture counts the saves and keeps the last
 * body sent, while a scripted dialog service answers questions from a queue. Both are made anew
 * before each test, so counts start at zero and answers have to be queued before the step that
 * asks.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/settings/general_settings/blocs/footer_bloc.h"
#include "features/settings/general_settings/blocs/numbers_bloc.h"
#include "features/settings/general_settings/blocs/shop_data_bloc.h"
#include "features/settings/general_settings/blocs/style_bloc.h"
#include "features/settings/general_settings/blocs/tax_bloc.h"
#include "features/settings/general_settings/dialogs/edit_groups_dialog.h"
#include "features/settings/general_settings/screens/general_settings_footer_screen.h"
#include "features/settings/general_settings/screens/general_settings_numbers_screen.h"
#include "features/settings/general_settings/screens/general_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_shop_data_screen.h"
#include "features/settings/general_settings/screens/general_settings_style_screen.h"
#include "features/settings/general_settings/screens/general_settings_tax_screen.h"
#include "general_settings_fixture.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace settings;

using namespace Qt::StringLiterals;

namespace {

// Collects the message bars as "title: message". It searches from the top-level window, so it also
// finds bars that are not children of the page itself; for a page without a parent, window() is
// the page.
QStringList screensTestNotices(QWidget *page)
{
    QStringList texts;
    for (FlushBar *bar : page->window()->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}

} // namespace

// The general settings pages on their holders and the test backend: what they show, what they refuse
// and what they report.
class GeneralSettingsScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    // Shared with the pages, so a test can queue answers and read the dialogs shown while a page
    // is using the service.
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    GeneralSettingsFixture &f() { return *m_fixture; }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<GeneralSettingsFixture>();
        m_dialogs = std::make_shared<ScriptedDialogService>();
    }
    // Runs after the test function has returned, when its local pages and holders are already
    // gone, so none of them outlives the fixture they work on.
    void cleanup() { m_fixture.reset(); }

    void theHubShowsEighteenTilesInSixGroups()
    {
        GeneralSettingsScreen hub;
        hub.resize(800, 1400);
        hub.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        // The order of this list carries the whole test: the titles, the gaps and the index
        // clicked below all refer to it.
        const QList<GeneralSettingsTileButton *> tiles = hub.tileButtons();
        QStringList titles;
        for (GeneralSettingsTileButton *tile : tiles)
            titles << tile->text();
        QCOMPARE(titles, (QStringList{u"Shop-Daten"_s, u"SMTP Client"_s, u"Briefpapier / Logo"_s, u"Weitere PDFs"_s,
                                      u"Anzeige / Styles"_s, u"Nummernkreise"_s, u"E-Mail Einstellungen"_s,
                                      u"Kostenvoranschläge"_s, u"Rechnungen"_s, u"Kalender"_s, u"Zeiterfassung"_s,
                                      u"Wartungen"_s, u"Bestellliste"_s, u"Fußzeilen"_s, u"Checkliste"_s,
                                      u"Eigene Felder"_s, u"Steuersätze"_s, u"Kioskmode"_s}));
        // A wider gap after tiles 5, 6, 7, 13 and 17, and only there.
        QList<int> gapsAfter;
        // The first two tiles belong to one group, so their distance is the normal step that the
        // others are measured against.
        const int usual = tiles[1]->y() - tiles[0]->y();
        // Counts tiles from one: a wide step between tiles[4] and tiles[5] is noted as 5. Five
        // wide steps make six groups.
        for (int i = 0; i + 1 < tiles.size(); ++i)
            if (tiles[i + 1]->y() - tiles[i]->y() > usual)
                gapsAfter << i + 1;
        QCOMPARE(gapsAfter, (QList<int>{5, 6, 7, 13, 17}));

        QSignalSpy chosen(&hub, &GeneralSettingsScreen::tileChosen);
        // Index 16 is the seventeenth title, "Steuersätze", so the signal has to carry the tax
        // tile.
        QTest::mouseClick(tiles[16], Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].value<GeneralSettingsTile>(), GeneralSettingsTile::tax);
        QSignalSpy back(&hub, &GeneralSettingsScreen::backRequested);
        QTest::mouseClick(hub.findChild<QAbstractButton *>(u"backButton"_s), Qt::LeftButton);
        QCOMPARE(back.size(), 1);
    }

    // A name with an ampersand is refused with its message and nothing is sent.
    void anInvalidShopNameSendsNothing()
    {
        ShopDataBloc bloc(f().repository, f().currentShop());
        GeneralSettingsShopDataScreen page(bloc, m_dialogs);
        page.show();
        page.findChild<CustomTextField *>(u"shopNameField"_s)->setText(u"A & B"_s);
        page.save();
        QCOMPARE(page.findChild<CustomTextField *>(u"shopNameField"_s)->errorText(),
                 u"Der Name enthält ungültige Zeichen. Gültige Zeichen sind: a-z A-Z 0-9 - _ @ ' und Leerzeichen"_s);
        // Lets pending work run first; without it a request sent a little later would escape the
        // two counts.
        runUntilIdle();
        QCOMPARE(f().savesStarted(), 0);
        QCOMPARE(f().saves(), 0);

        // The same page then saves a valid name, which shows that the refusal does not block later
        // saves.
        page.findChild<CustomTextField *>(u"shopNameField"_s)->setText(u"A und B"_s);
        page.save();
        QTRY_COMPARE(bloc.state().status, ShopDataStatus::saved);
        QTRY_VERIFY(
            screensTestNotices(&page).contains(u"Gespeichert: die Shop-Daten wurden erfolgreich gespeichert"_s));
    }

    // A failed start load has no message: the sentence ends "aufgetreten " without parentheses, and the
    // page shows no rates.
    void aFailedRateLoadEndsTheSentenceWithoutParentheses()
    {
        // Replaces the answer for one request only, and is set before LoadTax so that the load
        // meets it.
        f().backend().respond("GET", u"/shops/current"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        // Starts from an empty shop, so rates from an opening record cannot hide the failed load.
        TaxBloc bloc(f().repository, Shop{});
        GeneralSettingsTaxScreen page(bloc);
        page.show();
        bloc.add(TaxEvent::LoadTax{});
        QTRY_COMPARE(bloc.state().status, TaxStatus::error);
        // Compares the whole list, so a second bar would fail the test as well.
        QCOMPARE(screensTestNotices(&page),
                 QStringList{u"Fehler: beim Speichern der Steuersätze ist ein Fehler aufgetreten "_s});
        QVERIFY(page.rateFields().isEmpty());
    }

    // 7.5 shows as "7,50"; typing "16,5" and leaving the field stores 16.5 and shows "16,50".
    void ratesShowWithTwoDecimalsAndAreTakenWhenTheFieldIsLeft()
    {
        TaxBloc bloc(f().repository, f().currentShop());
        GeneralSettingsTaxScreen page(bloc);
        page.show();
        // The typing below goes through keyboard focus, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        bloc.add(TaxEvent::LoadTax{});
        QTRY_COMPARE(page.rateFields().size(), 2);
        QCOMPARE(page.rateFields()[1]->text(), u"7,50"_s);
        CustomTextField *field = page.rateFields()[1];
        field->focusInput();
        // Emptied before typing, otherwise the keys would be added to the "7,50" already there.
        field->setText(QString());
        QTest::keyClicks(field->inputWidget(), u"16,5"_s);
        QTest::keyClick(field->inputWidget(), Qt::Key_Return);
        QTRY_COMPARE(bloc.state().taxItems[1].taxRate, 16.5);
        // Moving the focus to the other field is what leaves this one. The page is asked for its
        // fields again instead of using `field`, so the check also holds if the fields were
        // rebuilt.
        page.rateFields()[0]->focusInput();
        QTRY_COMPARE(page.rateFields()[1]->text(), u"16,50"_s);
    }

    // Lowering the job number asks first; declined, nothing is sent.
    void loweringTheJobNumberAsksFirst()
    {
        NumbersBloc bloc(f().repository);
        GeneralSettingsNumbersScreen page(bloc, m_dialogs);
        page.show();
        // The job number is there before anything is loaded; the customer number is waited for
        // after LoadNumbers.
        QCOMPARE(page.findChild<CustomTextField *>(u"jobNumberField"_s)->text(), u"120001"_s);
        bloc.add(NumbersEvent::LoadNumbers{});
        QTRY_COMPARE(page.findChild<CustomTextField *>(u"customerNumberField"_s)->text(), u"10001"_s);
        page.findChild<CustomTextField *>(u"jobNumberField"_s)->setText(u"100"_s);
        page.save();
        // No result is queued, and the service then counts as declining. 100 is below 120001, so
        // the question has to appear.
        QTRY_COMPARE(m_dialogs->shownDialogs.size(), 1);
        runUntilIdle();
        QCOMPARE(f().savesStarted(), 0);
        QCOMPARE(f().saves(), 0);

        // The field still holds 100, so the second save asks again and this time gets the queued
        // consent.
        m_dialogs->dialogResults.enqueue(QDialog::Accepted);
        page.save();
        QTRY_COMPARE(bloc.state().status, NumbersStatus::saved);
        QCOMPARE(f().saves(), 1);
        // Raising a number asks nothing.
        page.findChild<CustomTextField *>(u"customerNumberField"_s)->setText(u"99999"_s);
        page.save();
        QTRY_COMPARE(f().saves(), 2);
        // Two dialogs in all, the declined one and the accepted one: going from 10001 to 99999
        // added none.
        QCOMPARE(m_dialogs->shownDialogs.size(), 2);
    }

    // A notice of 2000 characters saves; 2001 stop the save with the field's message.
    void aNoticeOfMoreThanTwoThousandCharactersStopsTheSave()
    {
        auto devices = std::make_shared<ApiDeviceRepository>(f().env().api());
        auto errors = std::make_shared<ApiErrorRepository>(f().env().api());
        FooterBloc bloc(devices, errors, f().repository, f().currentShop());
        GeneralSettingsFooterScreen page(bloc, m_dialogs, {}, false);
        page.show();
        QCOMPARE(page.ruleTiles()[0]->text(), u"Wird angezeigt für 3 Gerät/e"_s);
        // 2001 is the first length refused, and the 2000 set further down is the longest one
        // accepted, so the pair pins the limit from both sides.
        page.messageFields()[0]->setText(QString(2001, u'a'));
        page.save();
        QCOMPARE(page.messageFields()[0]->errorText(), u"Der eingegebene Text ist zu lang"_s);
        runUntilIdle();
        QCOMPARE(f().savesStarted(), 0);
        QCOMPARE(f().saves(), 0);
        page.messageFields()[0]->setText(QString(2000, u'a'));
        page.save();
        QTRY_COMPARE(bloc.state().status, FooterStatus::saved);
        // size() counts bytes of UTF-8; it equals the number of characters here because the text
        // is made of plain "a".
        QCOMPARE(f().lastSave()["shop_notices"][0]["message"].get<std::string>().size(), size_t(2000));
    }

    // The rules dialog: an equal device picked again is removed; switching the kind keeps both lists;
    // the dialog closes only once the save is confirmed, and a failure keeps its choices.
    void theRulesDialogClosesOnlyAfterItsSave()
    {
        auto devices = std::make_shared<ApiDeviceRepository>(f().env().api());
        auto errors = std::make_shared<ApiErrorRepository>(f().env().api());
        const Shop shop = f().currentShop();
        FooterBloc bloc(devices, errors, f().repository, shop);
        Device iphone;
        iphone.deviceId = u"1"_s;
        iphone.model = u"iPhone 13"_s;
        Device galaxy;
        galaxy.deviceId = u"2"_s;
        galaxy.model = u"Galaxy S21"_s;
        // The dialog opens with the iPhone as its only device and an empty list of errors.
        EditGroupsDialog dialog(bloc, 0, shop.notices[0], NoticeTargets{{iphone}, {}},
                                [shop] { return std::optional<Shop>(shop); });
        QSignalSpy finished(&dialog, &EditGroupsDialog::finished);
        // The devices go from [1] to [1, 2] and then, as the iPhone is already in the list, to
        // [2].
        dialog.toggleDevice(galaxy);
        dialog.toggleDevice(iphone);
        QCOMPARE(dialog.deviceRules().size(), 1);
        QCOMPARE(dialog.deviceRules()[0].deviceId, u"2"_s);
        dialog.setErrorBased(true);
        dialog.setErrorBased(false);
        QCOMPARE(dialog.deviceRules().size(), 1);

        // Fails the first save only; the second one below reaches the backend's normal answer.
        f().backend().respond("PUT", u"/shops/7"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        dialog.save();
        QTRY_COMPARE(bloc.state().status, FooterStatus::error);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(dialog.deviceRules().size(), 1);

        // Nothing is picked again before this save, so the body checked at the end proves that the
        // choices survived the failure.
        dialog.save();
        QTRY_COMPARE(finished.size(), 1);
        // 1 is the value of QDialog::Accepted.
        QCOMPARE(finished[0][0].toInt(), 1);
        QCOMPARE(bloc.state().status, FooterStatus::saved);
        QCOMPARE(QString::fromStdString(f().lastSave()["shop_notices"][0]["group_ids"].dump()), u"[\"2\"]"_s);
    }

    // A successful save hands the saved shop on at once; a failed one hands on nothing.
    void stylesHandTheSavedShopOn()
    {
        const Shop shop = f().currentShop();
        StyleBloc bloc(f().repository, shop, [shop] { return std::optional<Shop>(shop); });
        // Declared before the page, because the page's callback writes into this list by
        // reference.
        QList<Shop> handed;
        GeneralSettingsStyleScreen page(bloc, m_dialogs, [&handed](const Shop &saved) { handed << saved; });
        page.show();
        f().backend().respond("PUT", u"/shops/7"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        page.save();
        QTRY_COMPARE(bloc.state().status, StyleStatus::error);
        QVERIFY(handed.isEmpty());
        // Clicked between the two saves, so the shop handed on can be recognised: it has to carry
        // the switched colour setting, which a copy from before the click would not.
        page.findChild<QAbstractButton *>(u"reducedColorSwitch"_s)->click();
        page.save();
        QTRY_COMPARE(bloc.state().status, StyleStatus::saved);
        QCOMPARE(handed.size(), 1);
        QVERIFY(handed[0].shopDetails && handed[0].shopDetails->reducedColor);
        QVERIFY(screensTestNotices(&page).contains(
            u"Gespeichert: die Anzeige / Style Einstellungen wurden erfolgreich gespeichert"_s));
    }
};

MORVANTIS_TEST(GeneralSettingsScreensTest)
#include "general_settings_screens_test.moc"
