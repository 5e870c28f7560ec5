/*
 * Drives the shop data, style, number, tax and footer blocs with events and compares two results:
 * the bloc's state and the JSON body of the PUT for shop 7. A test usually takes the current shop,
 * adds change events, adds the saving event, waits for a status and then reads lastSave(). Where a
 * StateRecorder is used, it is attached after the preparing steps, since its indexes count from
 * the moment it is attached. Refused saves are checked by counting requests, because no body
 * exists to look at.
 */
#include <QSignalSpy>
#include <QTest>

#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/settings/general_settings/blocs/footer_bloc.h"
#include "features/settings/general_settings/blocs/numbers_bloc.h"
#include "features/settings/general_settings/blocs/shop_data_bloc.h"
#include "features/settings/general_settings/blocs/style_bloc.h"
#include "features/settings/general_settings/blocs/tax_bloc.h"
#include "general_settings_fixture.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace settings;

using namespace Qt::StringLiterals;

namespace {

// Comparing dumped text keeps JSON types apart: the number 7 dumps as 7, the text as "7" with its
// quotes, and null as null. A failed QCOMPARE then prints both sides readably.
QString blocsTestDump(const Json &value)
{
    return QString::fromStdString(value.dump());
}

} // namespace

// The state holders of the general settings pages on the real shop repository against the test
// backend, so that what they send is checked as the backend receives it.
class GeneralSettingsBlocsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    // Only valid between init() and cleanup(); outside of them m_fixture is null.
    GeneralSettingsFixture &f() { return *m_fixture; }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so request counts
    // start at zero and the seeded shop is unchanged for every run.
    void init() { m_fixture = std::make_unique<GeneralSettingsFixture>(); }
    // Runs after the test function has returned, so the blocs declared in it are gone before the
    // environment they talk to.
    void cleanup() { m_fixture.reset(); }

    // Each refused name breaks the rule with one character only. In "Müller, Söhne" the umlauts
    // and the space are fine, as the last row shows, so it is the comma that fails.
    void shopNamesAreCheckedCharacterByCharacter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ampersand") << QStringLiteral("A & B") << false;
        QTest::newRow("full stop") << QStringLiteral("Handy GmbH.") << false;
        QTest::newRow("comma") << QStringLiteral("Müller, Söhne") << false;
        QTest::newRow("accent") << QStringLiteral("Café Handy") << false;
        // The accepted set in one name: letters, umlauts in both cases, ß, digits, space,
        // apostrophe, hyphen, underscore and the at sign.
        QTest::newRow("all allowed") << QStringLiteral("Jürgen's Handy-Shop_ÄÖÜß @ 24") << true;
    }
    void shopNamesAreCheckedCharacterByCharacter()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValidShopName(name), valid);
    }

    // Empty tax number goes as null, an empty job count as 0, an empty website as an empty text; a
    // change another page saved meanwhile (the newest shop's rates) survives.
    void shopDataSavesThePageFieldsIntoTheNewestShop()
    {
        // Two versions of the same shop: `opened` is what the page started from, `newest` what
        // another page has stored since. They differ in the rates, two against one, so the body
        // shows which of them the save was built on.
        const Shop opened = f().currentShop();
        Shop newest = opened.copyWith({.taxRates = QList<Tax>{Tax{16.0, QStringLiteral("t16")}}});
        // The callback is how the bloc reaches the newest shop; newestShop() below hands its
        // result to the builder.
        ShopDataBloc bloc(f().repository, opened, [newest] { return std::optional<Shop>(newest); });
        // Both changes live in the bloc's state, not in `typed`. They are added before the
        // recorder is attached, so the recorder sees nothing but the save.
        bloc.add(ShopDataEvent::ChangeVatFree{true});
        bloc.add(ShopDataEvent::ChangePrimary{0xFF112233});
        // The page's typed values: an empty job count is no number.
        Shop typed = opened.copyWith({.name = QStringLiteral("Handy Klinik Nord"),
                                      .street = QStringLiteral("Torstraße 1"),
                                      .plz = QStringLiteral("10119"),
                                      .city = QStringLiteral("Berlin"),
                                      .telephoneNumber = QStringLiteral("030 1"),
                                      .email = QStringLiteral("nord@example.de"),
                                      .url = QString(),
                                      .vatNumber = QString()});
        // The next line dereferences the optional, so a seeded shop without details has to end the
        // test here.
        QVERIFY(typed.shopDetails);
        typed.shopDetails->jobOffset = 0;
        StateRecorder<ShopDataBloc> states(bloc);
        // Three sources meet in this call: the switches and the colour from the state, the text
        // fields and the job count from `typed`, everything else from the newest shop.
        bloc.add(ShopDataEvent::EditShopData{buildShopDataShop(bloc.state(), bloc.newestShop(), typed)});
        waitForStatus(bloc, ShopDataStatus::saved);

        const Json body = f().lastSave();
        QCOMPARE(blocsTestDump(body["tax_number"]), QStringLiteral("null"));
        QCOMPARE(blocsTestDump(body["url"]), QStringLiteral("\"\""));
        QCOMPARE(blocsTestDump(body["shop_details"]["job_offset"]), QStringLiteral("0"));
        QCOMPARE(blocsTestDump(body["vat_free"]), QStringLiteral("true"));
        QCOMPARE(blocsTestDump(body["name"]), QStringLiteral("\"Handy Klinik Nord\""));
        // The colour travels as text with alpha first and lower-case digits: 0xFF112233 becomes
        // #ff112233.
        QCOMPARE(blocsTestDump(body["primary_color"]), QStringLiteral("\"#ff112233\""));
        // One rate, not the two of `opened`: the list was taken from the newest shop.
        QCOMPARE(body["tax_rates"].size(), size_t(1));
        QCOMPARE(blocsTestDump(body["tax_rates"][0]["tax_id"]), QStringLiteral("\"t16\""));
        // A save emits exactly two states, loading and then saved.
        QCOMPARE(states.states.size(), 2);
        QCOMPARE(states.states[0].status, ShopDataStatus::loading);
        QVERIFY(states.states[1].shop == opened); // the snapshot stays
    }

    // Saving twice shows saved twice; a save while one runs is ignored; a failure keeps the message.
    void savesRepeatAndOverlappingOnesAreIgnored()
    {
        ShopDataBloc bloc(f().repository, f().currentShop());
        StateRecorder<ShopDataBloc> states(bloc);
        const Shop shop = bloc.state().shop;
        bloc.add(ShopDataEvent::EditShopData{shop});
        // Nothing is awaited between the two events, so the first save is still running when this
        // one arrives and is dropped. It leaves neither a state nor a request.
        bloc.add(ShopDataEvent::EditShopData{shop});
        waitForStatus(bloc, ShopDataStatus::saved);
        bloc.add(ShopDataEvent::EditShopData{shop});
        // Waiting for `saved` would pass at once here, because the bloc still has that status from
        // the first save. The state count is awaited instead: loading, saved, loading, saved.
        QTRY_COMPARE(states.states.size(), 4);
        QCOMPARE(states.states[3].status, ShopDataStatus::saved);
        // Three events, two requests.
        QCOMPARE(f().saves(), 2);

        // Scripted only now, after the two saves that had to succeed.
        f().backend().respond("PUT", QStringLiteral("/shops/7"),
                              BackendResponse::error(403, QStringLiteral("Keine Berechtigung")), 1);
        bloc.add(ShopDataEvent::EditShopData{shop});
        waitForStatus(bloc, ShopDataStatus::error);
        // Only the end is compared. It holds the fixed German sentence for a 403 followed by the
        // backend's own text.
        QVERIFY(bloc.state().message && bloc.state().message->endsWith(
                                            QStringLiteral("Ihnen fehlt die Berechtigung dafür: Keine Berechtigung")));
    }

    // The styles page saves into StoreBloc's shop of the moment: the label flag and other pages' fields
    // stay as that shop has them; the saved state carries the sent shop.
    void styleSavesItsTenSettingsOnly()
    {
        const Shop opened = f().currentShop();
        // The name and the label flag differ from `opened`, so the body can show that both come
        // from the shop of the moment and not from the page's snapshot.
        Shop newest = opened.copyWith({.name = QStringLiteral("Anderswo gespeichert"), .showImeiLabel = false});
        StyleBloc bloc(f().repository, opened, [&newest] { return std::optional<Shop>(newest); });
        // The bloc still holds true from the opened shop, while the body below must carry false:
        // the page does not send this flag from its own state.
        QCOMPARE(bloc.state().showImeiLabel, true);
        bloc.add(StyleEvent::ChangeRepeatColor{0xFF00FF00});
        // The later colour wins. It is also the seeded one, so a lost second event would show up
        // below as #ff00ff00.
        bloc.add(StyleEvent::ChangeRepeatColor{0xFF2196F3});
        bloc.add(StyleEvent::ChangeKVAStyle{1});
        bloc.add(StyleEvent::ChangeEnableNoCode{true});
        bloc.add(StyleEvent::ChangeUseBillingStatus{true});
        // The builder lays the state's settings over the newest shop. The result is passed in
        // ready-made, and the bloc sends it.
        bloc.add(StyleEvent::EditStyle{buildStyleShop(bloc.state(), bloc.newestShop())});
        waitForStatus(bloc, StyleStatus::saved);

        QVERIFY(bloc.state().savedStore);
        QCOMPARE(bloc.state().savedStore->name, QStringLiteral("Anderswo gespeichert"));
        const Json body = f().lastSave();
        QCOMPARE(blocsTestDump(body["show_imei_label"]), QStringLiteral("false"));
        QCOMPARE(blocsTestDump(body["kva_style"]), QStringLiteral("1"));
        QCOMPARE(blocsTestDump(body["enable_no_pin"]), QStringLiteral("true"));
        QCOMPARE(blocsTestDump(body["shop_details"]["use_billing_status"]), QStringLiteral("true"));
        QCOMPARE(blocsTestDump(body["shop_details"]["repeat_color"]), QStringLiteral("\"#ff2196f3\""));
        // The seeded 250 shows that the style settings are written into the existing details
        // instead of replacing the whole record.
        QCOMPARE(blocsTestDump(body["shop_details"]["job_offset"]), QStringLiteral("250"));

        // The next state no longer carries the saved shop.
        bloc.add(StyleEvent::ChangeReducedColor{true});
        // Checked without waiting, since a change event takes effect within add().
        QVERIFY(!bloc.state().savedStore);
    }

    // A shop without details: the detail settings are left alone, no record of zeros is created.
    void aShopWithoutDetailsKeepsItsDetailsAbsent()
    {
        // Only this copy loses its details; the record on the backend keeps them. The null in the
        // body below therefore comes from the shop that was sent.
        Shop shop = f().currentShop();
        shop.shopDetails = std::nullopt;
        StyleBloc bloc(f().repository, shop, [shop] { return std::optional<Shop>(shop); });
        QVERIFY(!bloc.state().hasDetails);
        bloc.add(StyleEvent::EditStyle{buildStyleShop(bloc.state(), bloc.newestShop())});
        waitForStatus(bloc, StyleStatus::saved);
        QCOMPARE(blocsTestDump(f().lastSave()["shop_details"]), QStringLiteral("null"));

        // The same rule for the shop data page: `typed` brings details with a job offset of 12,
        // but the shop it is merged into has none, so the 12 is dropped and no details are created
        // around it.
        ShopDataBloc data(f().repository, shop);
        Shop typed = shop;
        typed.shopDetails = ShopDetails{};
        typed.shopDetails->jobOffset = 12;
        const Shop built = buildShopDataShop(data.state(), shop, typed);
        QVERIFY(!built.shopDetails);
    }

    // The proposal is there from construction, before any request. LoadNumbers replaces it with
    // the backend's numbers, and a save sends the job number as text while the customer number
    // stays a number.
    void numbersStartWithTheProposalThenTheBackendsAndSaveTheJobNumberAsText()
    {
        NumbersBloc bloc(f().repository);
        const NumbersState &first = bloc.state();
        // Listed as customer, vendor, job, invoice and bought device.
        QCOMPARE(QList<qint64>({first.customerNumber, first.vendorNumber, first.jobNumber, first.invoiceNumber,
                                first.boughtDeviceNumber}),
                 QList<qint64>({23000, 70000, 120001, 1200001, 1}));
        StateRecorder<NumbersBloc> states(bloc);
        bloc.add(NumbersEvent::LoadNumbers{});
        // A load ends in `initial` and has no final status of its own, so the number of emitted
        // states marks its end.
        QTRY_COMPARE(states.states.size(), 2);
        QCOMPARE(bloc.state().status, NumbersStatus::initial);
        QCOMPARE(bloc.state().customerNumber, 10001);
        QCOMPARE(bloc.state().vendorNumber, 20001);

        // The customer number comes first and the job number third, as the body below confirms.
        bloc.add(NumbersEvent::EditNumbers{10005, 20005, 120001, 30010, 40002});
        waitForStatus(bloc, NumbersStatus::saved);
        // Two states from the load and three from the save: loading, initial, saved. `saved` is
        // the last one, which is why waiting for it is enough to have all five.
        QCOMPARE(states.states.size(), 5);
        QCOMPARE(states.states[2].status, NumbersStatus::loading);
        QCOMPARE(states.states[3].status, NumbersStatus::initial);
        const Json circles = f().lastSave()["shop_number_circles"];
        // The inner quotes are the point of this check: "120001" is text, whereas 10005 below is a
        // bare number.
        QCOMPARE(blocsTestDump(circles["job_number"]), QStringLiteral("\"120001\""));
        QCOMPARE(blocsTestDump(circles["customer_number"]), QStringLiteral("10005"));
        QCOMPARE(blocsTestDump(circles["shop_number"]), QStringLiteral("7"));
    }

    // The third number, 2147483648, is one more than a signed 32-bit integer can hold
    // (2147483647). One such value refuses the whole save.
    void numbersTheCirclesCannotHoldAreRefused()
    {
        NumbersBloc bloc(f().repository);
        bloc.add(NumbersEvent::LoadNumbers{});
        waitForStatus(bloc, NumbersStatus::initial);
        // `initial` alone does not show that a load took place; the request count does.
        QTRY_COMPARE(f().backend().requestCount("GET", QStringLiteral("/shops/current")), 1);
        bloc.add(NumbersEvent::EditNumbers{1, 2, 2147483648LL, 4, 5});
        // Read directly after add(): the refusal needs no answer from the backend, and no request
        // is made.
        QCOMPARE(bloc.state().status, NumbersStatus::error);
        QCOMPARE(f().saves(), 0);
    }

    // Without number circles the proposal may be saved; after any other failed load nothing is saved.
    void numbersAfterAFailedLoad()
    {
        // The shop itself can still be fetched; it merely lacks its number circles. That makes
        // this case different from the failing request further down.
        Json shop = generalSettingsShopRecord(7);
        shop.erase("shop_number_circles");
        // The fixture has already seeded shop 7, so its record is cleared before the reduced one
        // goes in.
        f().backend().clearCollection(QStringLiteral("shops"));
        f().backend().seed(QStringLiteral("shops"), shop);
        NumbersBloc fresh(f().repository);
        fresh.add(NumbersEvent::LoadNumbers{});
        waitForStatus(fresh, NumbersStatus::error);
        // This one message marks the failure after which saving stays possible.
        QCOMPARE(fresh.state().message, std::optional<QString>(numberCirclesNotFound));
        // The same five values as the proposal the bloc starts with.
        fresh.add(NumbersEvent::EditNumbers{23000, 70000, 120001, 1200001, 1});
        waitForStatus(fresh, NumbersStatus::saved);
        QCOMPARE(f().saves(), 1);

        // From here on the request itself fails, so it is unknown which numbers the shop has, and
        // a save must not overwrite them.
        f().backend().respond("GET", QStringLiteral("/shops/current"),
                              BackendResponse::error(500, QStringLiteral("kaputt")), 1);
        NumbersBloc broken(f().repository);
        broken.add(NumbersEvent::LoadNumbers{});
        waitForStatus(broken, NumbersStatus::error);
        broken.add(NumbersEvent::EditNumbers{1, 2, 3, 4, 5});
        // The status was already `error` before the event, so this line alone proves little. The
        // idle run and the two counts, still 1 from the first bloc, show that nothing was sent.
        QCOMPARE(broken.state().status, NumbersStatus::error);
        runUntilIdle();
        QCOMPARE(f().savesStarted(), 1);
        QCOMPARE(f().saves(), 1);
    }

    // The list as shown is sent, and only it: a new rate without id, a removed one gone; the page then
    // shows the rates as the backend keeps them.
    void taxRatesSendTheCurrentList()
    {
        const Shop opened = f().currentShop();
        TaxBloc bloc(f().repository, opened);
        bloc.add(TaxEvent::LoadTax{});
        waitForStatus(bloc, TaxStatus::loaded);
        QCOMPARE(bloc.state().taxItems.size(), 2);
        QCOMPARE(bloc.state().taxItems[1].taxRate, 7.5);

        // Starting from 19 and 7.5, removing index 1 leaves 19, adding appends an empty row, and
        // the edit turns that row at index 1 into 16.5. The removed rate moves to deletedItems.
        bloc.add(TaxEvent::RemoveElement{1});
        bloc.add(TaxEvent::AddElement{});
        bloc.add(TaxEvent::EditElement{1, 16.5});
        QCOMPARE(bloc.state().deletedItems.size(), 1);
        QCOMPARE(bloc.state().taxItems[1], (Tax{16.5, QString()}));
        // Attached after the edits, so the four states belong to the save and the reload it starts
        // by itself: index 1 is saved, index 3 is loaded.
        StateRecorder<TaxBloc> states(bloc);
        bloc.add(TaxEvent::EditTax{});
        QTRY_VERIFY_WITH_TIMEOUT(states.states.size() == 4, 10000);
        QCOMPARE(states.states[1].status, TaxStatus::saved);
        QCOMPARE(states.states[3].status, TaxStatus::loaded);

        const Json rates = f().lastSave()["tax_rates"];
        QCOMPARE(rates.size(), size_t(2));
        QCOMPARE(blocsTestDump(rates[0]), QStringLiteral("{\"tax_rate\":19.0,\"tax_id\":\"t19\"}"));
        // A rate without an id is sent without the tax_id key, not with an empty or null one.
        QCOMPARE(blocsTestDump(rates[1]), QStringLiteral("{\"tax_rate\":16.5}"));
        QCOMPARE(bloc.state().taxItems.size(), 2);
        QVERIFY(!bloc.state().taxItems[1].taxId.isEmpty()); // the backend's id after the reload
        QVERIFY(bloc.state().deletedItems.isEmpty());
    }

    // After a failed load the list is empty because nothing arrived, not because the shop has no
    // rates. As a save sends the list as shown, saving now would take the shop's rates away.
    void taxRatesAreNotSavedAfterAFailedLoad()
    {
        f().backend().respond("GET", QStringLiteral("/shops/current"),
                              BackendResponse::error(500, QStringLiteral("kaputt")), 1);
        TaxBloc bloc(f().repository, Shop{});
        bloc.add(TaxEvent::LoadTax{});
        waitForStatus(bloc, TaxStatus::error);
        QVERIFY(bloc.state().taxItems.isEmpty());
        bloc.add(TaxEvent::EditTax{});
        runUntilIdle();
        // One count looks at requests the program started, the other at those the backend
        // received; both have to stay at zero after the idle run.
        QCOMPARE(f().savesStarted(), 0);
        QCOMPARE(f().saves(), 0);
    }

    // Without targets the rule reads "always", whatever the error flag says. With targets, the
    // flag picks the word and the list gives the count.
    void noticeRulesReadAsTheTileSays_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<bool>("errorBased");
        QTest::addColumn<QString>("text");
        QTest::newRow("always") << QStringList() << true << QStringLiteral("Wird immer angezeigt");
        QTest::newRow("devices") << QStringList{u"1"_s, u"2"_s, u"3"_s} << false
                                 << QStringLiteral("Wird angezeigt für 3 Gerät/e");
        QTest::newRow("one error") << QStringList{u"4"_s} << true << QStringLiteral("Wird angezeigt für 1 Fehler");
    }
    void noticeRulesReadAsTheTileSays()
    {
        QFETCH(QStringList, groups);
        QFETCH(bool, errorBased);
        QFETCH(QString, text);
        QCOMPARE(noticeRuleText(ShopNotice(QString(), 7, groups, QString(), errorBased)), text);
    }

    // A dialog save stores the new rule with every unsaved edit of the page, into StoreBloc's shop of
    // that moment; a new notice has no id and no targets.
    void aRulesSaveKeepsTheOtherNoticesEdits()
    {
        const Shop opened = f().currentShop();
        auto devices = std::make_shared<ApiDeviceRepository>(f().env().api());
        auto errors = std::make_shared<ApiErrorRepository>(f().env().api());
        FooterBloc bloc(devices, errors, f().repository, opened);
        // Two edits that no one has saved yet: a new text for the second notice and an added third
        // one. The dialog save below has to carry both.
        bloc.add(FooterEvent::ChangeMessage{1, QStringLiteral("Wasser, geändert")});
        bloc.add(FooterEvent::AddElement{});
        const Shop newest = opened.copyWith({.name = QStringLiteral("Neuer Name")});
        // Turns notice 0 from a device rule for 1, 2 and 3 into an error rule for 2. The newest
        // shop comes with the event, so its name ends up in the body.
        bloc.add(FooterEvent::ChangeRules{true, QStringList{u"2"_s}, 0, newest});
        waitForStatus(bloc, FooterStatus::saved);

        const Json body = f().lastSave();
        QCOMPARE(blocsTestDump(body["name"]), QStringLiteral("\"Neuer Name\""));
        const Json notices = body["shop_notices"];
        // The two seeded notices and the added one.
        QCOMPARE(notices.size(), size_t(3));
        QCOMPARE(blocsTestDump(notices[0]["group_ids"]), QStringLiteral("[\"2\"]"));
        QCOMPARE(blocsTestDump(notices[0]["error_based"]), QStringLiteral("true"));
        QCOMPARE(blocsTestDump(notices[1]["message"]), QStringLiteral("\"Wasser, geändert\""));
        QVERIFY(!notices[2].contains("shop_notice_id"));
        QCOMPARE(blocsTestDump(notices[2]["group_ids"]), QStringLiteral("[]"));
        QCOMPARE(blocsTestDump(notices[2]["error_based"]), QStringLiteral("false"));
    }

    // A notice whose target is gone cannot open its dialog; the page reports it.
    void targetsThatCannotBeFetchedOpenNoDialog()
    {
        auto devices = std::make_shared<ApiDeviceRepository>(f().env().api());
        auto errors = std::make_shared<ApiErrorRepository>(f().env().api());
        // Notice 0 names the devices 1, 2 and 3, but only device 1 is seeded here, so its targets
        // cannot be fetched completely.
        f().backend().seed(QStringLiteral("devices"), {{"device_id", "1"},
                                                       {"group_name", "Smartphone"},
                                                       {"manufacturer", {{"manufacturer_id", "1"}, {"name", "Apple"}}},
                                                       {"model", "iPhone 13"},
                                                       {"tags", nullptr},
                                                       {"image_url", nullptr},
                                                       {"error_prices", Json::array()}});
        FooterBloc bloc(devices, errors, f().repository, f().currentShop());
        bloc.add(FooterEvent::LoadNoticeData{0});
        waitForStatus(bloc, FooterStatus::error);
        // The state still names the notice whose targets were asked for, even though the fetch
        // failed.
        QCOMPARE(bloc.state().index, std::optional<int>(0));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below for Q_OBJECT to
// work.
MORVANTIS_TEST(GeneralSettingsBlocsTest)
#include "general_settings_blocs_test.moc"
