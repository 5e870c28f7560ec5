#include <QSet>
#include <QTest>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "shop_repository/entities/shop_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Json detailsJson()
{
    return Json{{"shop_number", 7},
                {"first_time", true},
                {"kiosk_pin", 1234},
                {"kiosk_notification_email", "kiosk@example.de"},
                {"show_repeat_time", true},
                {"repeat_color", "#ff0000"},
                {"enable_maintenance", false},
                {"use_storage_places", true},
                {"use_billing_status", true},
                {"reduced_color", false},
                {"label_style", 2},
                {"job_offset", 500},
                {"default_to_public_history", true},
                {"order_list_time", 480},
                {"order_list_email", "einkauf@example.de"},
                {"enable_customer_id_fields", true}};
}

Json smtpJson()
{
    return Json{{"shop_number", 7},         {"host", "smtp.example.de"}, {"port", 587}, {"username", "mail"},
                {"sender_email", "a@b.de"}, {"password", "Geheim#42"},   {"ssl", true}};
}

Json shopJson()
{
    return Json{
        {"shop_number", 7},
        {"name", "Handy Klinik"},
        {"street", "Hauptstr. 1"},
        {"plz", "10115"},
        {"city", "Berlin"},
        {"telephone_number", "030 123"},
        {"email", "info@example.de"},
        {"url", "https://example.de"},
        {"primary_color", "#1e88e5"},
        {"secondary_color", "#801E88E5"},
        {"show_imei_label", true},
        {"vat_free", false},
        {"tax_number", "12/345/67890"},
        {"advanced_kva", true},
        {"kva_cost", 25},
        {"enable_external_kiosk", true},
        {"enable_customer_frontend", false},
        {"enable_public_calendar", true},
        {"show_prices", true},
        {"force_pin_kiosk", false},
        {"enable_no_pin", true},
        {"kva_style", 1},
        {"kva_footer", "Gilt 14 Tage"},
        {"invoice_text", "Danke {vorname}"},
        {"shop_details", detailsJson()},
        {"shop_files",
         {{"shop_number", 7}, {"logo", "logo.png"}, {"logo_url", "https://cdn/logo.png"}, {"pdf", nullptr}}},
        {"shop_number_circles",
         {{"shop_number", 7},
          {"customer_number", 10001},
          {"supplier_number", 20001},
          {"job_number", 120001},
          {"invoice_number", 30001},
          {"bought_device_number", 40001}}},
        {"shop_email_settings", {{"shop_number", 7}, {"custom_email_enable", 16}, {"bcc_email", "bcc@example.de"}}},
        {"shop_smtp", smtpJson()},
        {"shop_email_templates",
         Json::array({{{"shop_number", 7}, {"category", 4}, {"subject", "Status"}, {"content", "Hallo"}}})},
        {"shop_notices", Json::array({{{"shop_notice_id", "n1"},
                                       {"shop_number", 7},
                                       {"group_ids", Json::array({12, "Akku"})},
                                       {"message", "Garantie 6 Monate"},
                                       {"error_based", true}}})},
        {"shop_additional_pdfs", Json::array({{{"shop_additional_pdf_id", "p1"},
                                               {"shop_number", 7},
                                               {"file_name", "agb.pdf"},
                                               {"file_url", "https://cdn/agb.pdf"},
                                               {"display_name", "AGB"}}})},
        {"shop_checklists",
         Json::array({{{"checklist_item_id", "c1"}, {"shop_number", 7}, {"criteria", "Display heil"}}})},
        {"extra_fields", Json::array({{{"extra_field_id", "e1"},
                                       {"shop_number", 7},
                                       {"domain", "job"},
                                       {"field_name", "Zubehör"},
                                       {"category", 2},
                                       {"options", Json::array({"Hülle", "Kabel"})},
                                       {"print_field", true}}})},
        {"tax_rates", Json::array({{{"tax_rate", 7}, {"tax_id", "t7"}}, {{"tax_rate", 19}, {"tax_id", "t19"}}})},
        {"public_calendar_time_slots", Json::array({{{"public_calendar_time_slot_id", "s1"},
                                                     {"branch_number", 1},
                                                     {"weekday", 0},
                                                     {"start_time", "2000-01-01T09:00:00.000"},
                                                     {"end_time", "2000-01-01T12:00:00.000"},
                                                     {"duration_minutes", 30}}})},
    };
}

Shop readShop(const Json &json)
{
    return Shop::fromEntity(ShopEntity::fromJson(json));
}

Json write(const Shop &shop, bool saveNumberCircle = false)
{
    return shop.toEntity().toJson(saveNumberCircle);
}

template <typename Read> QString readError(Read read)
{
    try {
        read();
    } catch (const wire::ReadError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class ShopEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheWholeRecord()
    {
        const Shop shop = readShop(shopJson());
        QCOMPARE(shop.shopNumber, 7);
        QCOMPARE(shop.url, std::optional<QString>(QStringLiteral("https://example.de")));
        QCOMPARE(shop.kvaCost, 25.0);
        QCOMPARE(shop.vatNumber, QStringLiteral("12/345/67890"));
        QVERIFY(shop.shopDetails && shop.shopDetails->firstTime);
        QCOMPARE(shop.shopDetails->orderListTime, std::optional<int>(480));
        QCOMPARE(shop.shopFiles->logoUrl, std::optional<QString>(QStringLiteral("https://cdn/logo.png")));
        QCOMPARE(shop.shopFiles->pdf, std::nullopt);
        QCOMPARE(shop.numberCircles->jobNumber, 120001);
        QCOMPARE(shop.emailSettings->bccEmail, std::optional<QString>(QStringLiteral("bcc@example.de")));
        QCOMPARE(shop.emailSettings->replyToEmail, std::nullopt);
        QCOMPARE(shop.shopSmtp->password, QStringLiteral("Geheim#42"));
        QCOMPARE(shop.emailTemplates.first().category, EmailCategory::status);
        QCOMPARE(shop.notices.first().message(), QStringLiteral("Garantie 6 Monate"));
        QCOMPARE(shop.additionalPdfs.first().displayName(), std::optional<QString>(QStringLiteral("AGB")));
        QCOMPARE(shop.checklistItems.first().criteria(), QStringLiteral("Display heil"));
        QCOMPARE(shop.extraFields.first().options,
                 std::optional<QStringList>({QStringLiteral("Hülle"), QStringLiteral("Kabel")}));
        QCOMPARE(shop.publicCalendarTimeSlots.first().startTime.time(), QTime(9, 0));
    }

    void writesKeysInTheRecordsOrder()
    {
        const Json written = write(readShop(shopJson()));
        QCOMPARE(jsonKeys(written), keyList({"name",
                                             "street",
                                             "plz",
                                             "city",
                                             "telephone_number",
                                             "email",
                                             "url",
                                             "primary_color",
                                             "secondary_color",
                                             "show_imei_label",
                                             "vat_free",
                                             "tax_number",
                                             "advanced_kva",
                                             "kva_cost",
                                             "enable_external_kiosk",
                                             "enable_customer_frontend",
                                             "enable_public_calendar",
                                             "show_prices",
                                             "force_pin_kiosk",
                                             "enable_no_pin",
                                             "kva_style",
                                             "kva_footer",
                                             "invoice_text",
                                             "shop_details",
                                             "shop_files",
                                             "shop_number_circles",
                                             "shop_email_settings",
                                             "shop_smtp",
                                             "shop_email_templates",
                                             "shop_notices",
                                             "shop_additional_pdfs",
                                             "shop_checklists",
                                             "extra_fields",
                                             "tax_rates",
                                             "public_calendar_time_slots"}));
        QVERIFY(written["kva_cost"].is_number_float());
    }

    void subRecordsWriteTheirKeysInOrder_data()
    {
        QTest::addColumn<Json>("written");
        QTest::addColumn<QStringList>("keys");
        const Json shop = write(readShop(shopJson()), true);
        QTest::newRow("shop_details") << shop["shop_details"]
                                      << keyList({"shop_number", "first_time", "kiosk_pin", "kiosk_notification_email",
                                                  "show_repeat_time", "repeat_color", "enable_maintenance",
                                                  "use_storage_places", "use_billing_status", "reduced_color",
                                                  "label_style", "job_offset", "default_to_public_history",
                                                  "order_list_time", "order_list_email", "enable_customer_id_fields"});
        QTest::newRow("shop_files") << shop["shop_files"]
                                    << keyList({"shop_number", "logo", "logo_url", "pdf", "pdf_url"});
        QTest::newRow("shop_number_circles") << shop["shop_number_circles"]
                                             << keyList({"shop_number", "customer_number", "supplier_number",
                                                         "job_number", "invoice_number", "bought_device_number"});
        QTest::newRow("shop_email_settings")
            << shop["shop_email_settings"]
            << keyList({"shop_number", "custom_email_enable", "bcc_email", "reply_to_email", "email_signature",
                        "job_email", "kva_email", "invoice_email"});
        QTest::newRow("shop_smtp") << shop["shop_smtp"]
                                   << keyList({"shop_number", "host", "port", "username", "sender_email", "password",
                                               "ssl"});
        QTest::newRow("email template") << shop["shop_email_templates"][0]
                                        << keyList({"shop_number", "category", "subject", "content"});
        QTest::newRow("notice") << shop["shop_notices"][0]
                                << keyList({"shop_notice_id", "shop_number", "group_ids", "message", "error_based"});
        QTest::newRow("additional pdf") << shop["shop_additional_pdfs"][0]
                                        << keyList({"shop_additional_pdf_id", "file_name", "display_name"});
        QTest::newRow("checklist item") << shop["shop_checklists"][0]
                                        << keyList({"checklist_item_id", "shop_number", "criteria"});
        QTest::newRow("extra field") << shop["extra_fields"][0]
                                     << keyList({"extra_field_id", "shop_number", "domain", "field_name", "description",
                                                 "category", "required", "options", "print_field", "export_field"});
        QTest::newRow("tax rate") << shop["tax_rates"][0] << keyList({"tax_rate", "tax_id"});
        QTest::newRow("time slot") << shop["public_calendar_time_slots"][0]
                                   << keyList({"public_calendar_time_slot_id", "branch_number", "weekday", "start_time",
                                               "end_time", "duration_minutes"});
    }
    void subRecordsWriteTheirKeysInOrder()
    {
        QFETCH(Json, written);
        QFETCH(QStringList, keys);
        QCOMPARE(jsonKeys(written), keys);
    }

    void roundTripChangesOnlyWhatTheWritingRulesSay()
    {
        const Shop shop = readShop(shopJson());
        Json again = write(shop, true);
        again["shop_number"] = 7;
        // The job number goes out as text but comes back from the backend as a number; additional PDFs
        // go out without their shop number and come back with it.
        again["shop_number_circles"]["job_number"] = 120001;
        again["shop_additional_pdfs"] = shopJson()["shop_additional_pdfs"];
        const Shop reread = readShop(again);
        // Notices, checklist items and additional PDFs are compared as objects, so compare the rest.
        Shop a = shop.copyWith({.notices = QList<ShopNotice>{},
                                .additionalPdfs = QList<ShopAdditionalPdf>{},
                                .checklistItems = QList<ChecklistItem>{}});
        Shop b = reread.copyWith({.notices = QList<ShopNotice>{},
                                  .additionalPdfs = QList<ShopAdditionalPdf>{},
                                  .checklistItems = QList<ChecklistItem>{}});
        a.enableCustomerFrontend = true; // always written as true
        QCOMPARE(b.shopFiles, a.shopFiles);
        QCOMPARE(b.shopDetails, a.shopDetails);
        QCOMPARE(b.taxRates, a.taxRates);
        QCOMPARE(b, a);
    }

    void coloursReadOpaqueOrWithAlphaAndAreWrittenWithEightDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("written");
        QTest::newRow("six digits") << QStringLiteral("#1e88e5") << quint32(0xff1e88e5) << QStringLiteral("#ff1e88e5");
        QTest::newRow("eight digits upper case")
            << QStringLiteral("#801E88E5") << quint32(0x801e88e5) << QStringLiteral("#801e88e5");
        QTest::newRow("transparent") << QStringLiteral("#00ffffff") << quint32(0x00ffffff)
                                     << QStringLiteral("#00ffffff");
    }
    void coloursReadOpaqueOrWithAlphaAndAreWrittenWithEightDigits()
    {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        QFETCH(QString, written);
        Json json = shopJson();
        json["primary_color"] = text.toStdString();
        json["shop_details"]["repeat_color"] = text.toStdString();
        const Shop shop = readShop(json);
        QCOMPARE(shop.primaryColor, argb);
        QCOMPARE(shop.shopDetails->repeatColor, argb);
        const Json out = write(shop);
        COMPARE_JSON(out["primary_color"], Json(written.toStdString()));
        COMPARE_JSON(out["shop_details"]["repeat_color"], Json(written.toStdString()));
    }

    void defaultsForAbsentKeys()
    {
        Json json = shopJson();
        for (const char *key : {"url", "tax_number", "kva_footer", "invoice_text", "enable_customer_frontend",
                                "enable_public_calendar", "shop_details", "shop_files", "shop_number_circles",
                                "shop_email_settings", "shop_smtp", "shop_email_templates", "shop_additional_pdfs",
                                "shop_checklists", "extra_fields", "tax_rates", "public_calendar_time_slots"})
            json.erase(key);
        json["shop_details"] = nullptr; // null reads like absent
        const Shop shop = readShop(json);
        QCOMPARE(shop.url, std::nullopt);
        QCOMPARE(shop.vatNumber, QString());
        QCOMPARE(shop.kvaFooter, QString());
        QVERIFY(!shop.enablePublicCalendar);
        QVERIFY(!shop.shopDetails && !shop.shopFiles && !shop.numberCircles && !shop.emailSettings && !shop.shopSmtp);
        QVERIFY(shop.emailTemplates.isEmpty() && shop.taxRates.isEmpty() && shop.publicCalendarTimeSlots.isEmpty());

        const Json out = write(shop);
        COMPARE_JSON(out["tax_number"], Json(nullptr));
        COMPARE_JSON(out["enable_customer_frontend"], Json(true));
        COMPARE_JSON(out["url"], Json(nullptr));
        COMPARE_JSON(out["shop_details"], Json(nullptr));
        COMPARE_JSON(out["shop_number_circles"], Json({{"shop_number", 7}}));
        COMPARE_JSON(out["tax_rates"], Json::array());
        QVERIFY(!out.contains("shop_smtp"));
    }

    void taxRatesAreHeldWith19First()
    {
        Json json = shopJson();
        json["tax_rates"] = Json::array({{{"tax_rate", 7}, {"tax_id", "a"}},
                                         {{"tax_rate", 0}, {"tax_id", "b"}},
                                         {{"tax_rate", 19}, {"tax_id", "c"}},
                                         {{"tax_rate", 10.7}, {"tax_id", "d"}}});
        const Shop shop = readShop(json);
        QList<double> rates;
        for (const Tax &tax : shop.taxRates)
            rates << tax.taxRate;
        QCOMPARE(rates, QList<double>({19, 0, 7, 10.7}));
        const Json written = write(shop)["tax_rates"];
        COMPARE_JSON(written[0]["tax_rate"], Json(19.0));
        QVERIFY(written[0]["tax_rate"].is_number_float());
        COMPARE_JSON(written[3]["tax_rate"], Json(10.7));
    }

    void newTaxRateIsWrittenWithoutId()
    {
        COMPARE_JSON(taxToJson(Tax{16, {}}), Json({{"tax_rate", 16.0}}));
        QVERIFY(taxToJson(Tax{16, {}})["tax_rate"].is_number_float());
        QCOMPARE(taxFromJson(Json{{"tax_rate", 19}, {"tax_id", "x"}}).taxRate, 19.0);
        QVERIFY(!readError([] { taxFromJson(Json{{"tax_rate", 19}}); }).isEmpty());
    }

    void numberCirclesMoveOnlyWhenAsked()
    {
        const Shop shop = readShop(shopJson());
        COMPARE_JSON(write(shop)["shop_number_circles"], Json({{"shop_number", 7}}));
        const Json saved = write(shop, true)["shop_number_circles"];
        COMPARE_JSON(saved["job_number"], Json("120001"));
        COMPARE_JSON(saved["customer_number"], Json(10001));
        COMPARE_JSON(saved["bought_device_number"], Json(40001));

        Shop without = shop;
        without.numberCircles.reset();
        COMPARE_JSON(write(without, true)["shop_number_circles"], Json(nullptr));
        COMPARE_JSON(write(without)["shop_number_circles"], Json({{"shop_number", 7}}));
    }

    void mailServerIsLeftOutRemovedOrWritten()
    {
        const Shop shop = readShop(shopJson());
        COMPARE_JSON(write(shop)["shop_smtp"], shopSmtpToJson(*shop.shopSmtp));

        const Shop deleted = shop.copyWith({.shopSmtp = ShopSmtp{}});
        COMPARE_JSON(write(deleted)["shop_smtp"], Json(nullptr));

        const Shop cleared = shop.copyWith({.shopSmtp = std::optional<ShopSmtp>()});
        QVERIFY(!cleared.shopSmtp);
        QVERIFY(!write(cleared).contains("shop_smtp"));

        QCOMPARE(shop.copyWith({.name = QStringLiteral("x")}).shopSmtp, shop.shopSmtp);
    }

    void senderAddressOfBlanksIsWrittenAsNull()
    {
        ShopSmtp smtp = shopSmtpFromJson(smtpJson());
        smtp.senderEmail = QStringLiteral("   ");
        COMPARE_JSON(shopSmtpToJson(smtp)["sender_email"], Json(nullptr));
        Json json = smtpJson();
        json.erase("sender_email");
        QCOMPARE(shopSmtpFromJson(json).senderEmail, QString());
    }

    void smtpPasswordStaysOutOfErrorTexts()
    {
        Json json = shopJson();
        json["shop_smtp"]["port"] = "Geheim#42";
        json["shop_smtp"]["ssl"] = "Geheim#42";
        const QString error = readError([&] { ShopEntity::fromJson(json); });
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QStringLiteral("Geheim")), qPrintable(error));
    }

    void copyWithWithoutArgumentsGivesAnEqualRecord()
    {
        const Shop shop = readShop(shopJson());
        QCOMPARE(shop.copyWith({}), shop);
        const Shop renamed = shop.copyWith({.name = QStringLiteral("Neu"), .kvaStyle = 2});
        QCOMPARE(renamed.name, QStringLiteral("Neu"));
        QCOMPARE(renamed.kvaStyle, 2);
        QCOMPARE(renamed.shopNumber, shop.shopNumber);
        QCOMPARE(renamed.street, shop.street);
        QVERIFY(renamed != shop);
    }

    void missingOrMistypedKeysFailTheRecord_data()
    {
        QTest::addColumn<QStringList>("path"); // where to change the record
        QTest::addColumn<Json>("value");       // discarded: remove the key
        QTest::addColumn<QString>("error");
        const Json remove = Json(Json::value_t::discarded);
        QTest::newRow("no name") << QStringList{QStringLiteral("name")} << remove
                                 << QStringLiteral("key \"name\": missing");
        QTest::newRow("no shop number") << QStringList{QStringLiteral("shop_number")} << remove
                                        << QStringLiteral("key \"shop_number\": missing");
        QTest::newRow("bool as text") << QStringList{QStringLiteral("show_prices")} << Json("true")
                                      << QStringLiteral("key \"show_prices\": expected a boolean, got string");
        QTest::newRow("kva cost as text") << QStringList{QStringLiteral("kva_cost")} << Json("25")
                                          << QStringLiteral("key \"kva_cost\": expected a number, got string");
        QTest::newRow("colour without hash") << QStringList{QStringLiteral("secondary_color")} << Json("1e88e5")
                                             << QStringLiteral("key \"secondary_color\": not a colour text: 1e88e5");
        QTest::newRow("no notices") << QStringList{QStringLiteral("shop_notices")} << remove
                                    << QStringLiteral("key \"shop_notices\": missing");
        QTest::newRow("notices null") << QStringList{QStringLiteral("shop_notices")} << Json(nullptr)
                                      << QStringLiteral("key \"shop_notices\": missing");
        QTest::newRow("details not an object") << QStringList{QStringLiteral("shop_details")} << Json("x")
                                               << QStringLiteral("key \"shop_details\": expected an object, got "
                                                                 "string");
        QTest::newRow("details without kiosk pin")
            << QStringList{QStringLiteral("shop_details"), QStringLiteral("kiosk_pin")} << remove
            << QStringLiteral("key \"kiosk_pin\": missing");
        QTest::newRow("circles without job number")
            << QStringList{QStringLiteral("shop_number_circles"), QStringLiteral("job_number")} << remove
            << QStringLiteral("key \"job_number\": missing");
        QTest::newRow("smtp without password") << QStringList{QStringLiteral("shop_smtp"), QStringLiteral("password")}
                                               << remove << QStringLiteral("key \"password\": missing");
        QTest::newRow("email settings without mask")
            << QStringList{QStringLiteral("shop_email_settings"), QStringLiteral("custom_email_enable")} << remove
            << QStringLiteral("key \"custom_email_enable\": missing");
        QTest::newRow("tax rates not a list") << QStringList{QStringLiteral("tax_rates")} << Json(19)
                                              << QStringLiteral("key \"tax_rates\": expected a list, got number");
    }
    void missingOrMistypedKeysFailTheRecord()
    {
        QFETCH(QStringList, path);
        QFETCH(Json, value);
        QFETCH(QString, error);
        Json json = shopJson();
        Json *target = &json;
        for (qsizetype i = 0; i + 1 < path.size(); ++i)
            target = &(*target)[path.at(i).toStdString()];
        if (value.is_discarded())
            target->erase(path.last().toStdString());
        else
            (*target)[path.last().toStdString()] = value;
        QCOMPARE(readError([&] { ShopEntity::fromJson(json); }), error);
    }

    void listElementsFailTheRecord_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<Json>("element");
        QTest::addColumn<QString>("error");
        QTest::newRow("template category past the last")
            << QStringLiteral("shop_email_templates")
            << Json{{"shop_number", 7}, {"category", 10}, {"subject", "s"}, {"content", "c"}}
            << QStringLiteral("key \"category\": no e-mail category has the index 10");
        QTest::newRow("extra field category past the last")
            << QStringLiteral("extra_fields")
            << Json{{"extra_field_id", ""}, {"shop_number", 7}, {"domain", "job"},
                    {"field_name", "f"},    {"category", 5},    {"print_field", false}}
            << QStringLiteral("key \"category\": no extra field category has the index 5");
        QTest::newRow("extra field without print flag")
            << QStringLiteral("extra_fields")
            << Json{{"extra_field_id", ""}, {"shop_number", 7}, {"domain", "job"}, {"field_name", "f"}, {"category", 0}}
            << QStringLiteral("key \"print_field\": missing");
        QTest::newRow("checklist item without criterion")
            << QStringLiteral("shop_checklists") << Json{{"checklist_item_id", "c"}, {"shop_number", 7}}
            << QStringLiteral("key \"criteria\": missing");
        QTest::newRow("notice without id") << QStringLiteral("shop_notices") << Json{{"shop_number", 7}}
                                           << QStringLiteral("key \"shop_notice_id\": missing");
        QTest::newRow("pdf without file name")
            << QStringLiteral("shop_additional_pdfs") << Json{{"shop_additional_pdf_id", "p"}, {"shop_number", 7}}
            << QStringLiteral("key \"file_name\": missing");
        QTest::newRow("time slot without weekday") << QStringLiteral("public_calendar_time_slots")
                                                   << Json{{"public_calendar_time_slot_id", "s"},
                                                           {"branch_number", 1},
                                                           {"start_time", "2000-01-01T09:00:00.000"},
                                                           {"end_time", "2000-01-01T10:00:00.000"},
                                                           {"duration_minutes", 30}}
                                                   << QStringLiteral("key \"weekday\": missing");
    }
    void listElementsFailTheRecord()
    {
        QFETCH(QString, list);
        QFETCH(Json, element);
        QFETCH(QString, error);
        Json json = shopJson();
        json[list.toStdString()].push_back(element);
        QCOMPARE(readError([&] { ShopEntity::fromJson(json); }), error);
    }

    void noticeGroupsAreTextsAndDefaultsApply()
    {
        const ShopNotice notice = shopNoticeFromJson(Json{
            {"shop_notice_id", "n"}, {"shop_number", 7}, {"group_ids", Json::array({12, "Akku"})}, {"message", "m"}});
        QCOMPARE(notice.groups(), QStringList({QStringLiteral("12"), QStringLiteral("Akku")}));
        const ShopNotice bare = shopNoticeFromJson(Json{{"shop_notice_id", ""}, {"shop_number", 7}});
        QCOMPARE(bare.groups(), QStringList());
        QCOMPARE(bare.message(), QString());
        QVERIFY(!bare.errorBased());
        QCOMPARE(jsonKeys(shopNoticeToJson(bare)), keyList({"shop_number", "group_ids", "message", "error_based"}));
    }

    void noticesChecklistItemsAndPdfsCompareAsObjects()
    {
        const Json json = Json{{"shop_notice_id", "n"}, {"shop_number", 7}, {"message", "m"}};
        const ShopNotice notice = shopNoticeFromJson(json);
        const ShopNotice copy = notice;
        QCOMPARE(copy, notice);
        QVERIFY(shopNoticeFromJson(json) != notice);
        QVERIFY(notice.copyWith({}) != notice);
        const ShopNotice edited = notice.copyWith({.groups = QStringList{QStringLiteral("3")}});
        QCOMPARE(edited.shopNoticeId(), QStringLiteral("n"));
        QCOMPARE(edited.message(), QStringLiteral("m"));

        const ChecklistItem item(QStringLiteral("c"), 7, QStringLiteral("Akku"));
        QCOMPARE(ChecklistItem(item), item);
        QVERIFY(item.copyWith(QStringLiteral("Akku")) != item);
        QCOMPARE(item.copyWith(QStringLiteral("Display")).checklistItemId(), QStringLiteral("c"));

        const Shop shop = readShop(shopJson());
        QCOMPARE(Shop(shop), shop);
        QVERIFY(readShop(shopJson()) != shop);
    }

    void emailTemplatesAndCustomTemplateBits()
    {
        const EmailTemplate status{7, EmailCategory::status, QStringLiteral("s"), QStringLiteral("c")};
        COMPARE_JSON(emailTemplateToJson(status)["category"], Json(4));
        QCOMPARE(ShopEmailSettings::customEmailBit(EmailCategory::status), 16);
        const ShopEmailSettings settings =
            shopEmailSettingsFromJson(Json{{"shop_number", 7}, {"custom_email_enable", 16}});
        QVERIFY(settings.usesOwnTemplate(EmailCategory::status));
        QVERIFY(!settings.usesOwnTemplate(EmailCategory::job));
        QCOMPARE(emailCategoryText(EmailCategory::b2bWelcome), QStringLiteral("EmailCategory.b2bWelcome"));

        const ShopEmailSettings changed = settings.copyWith(2, std::nullopt, QStringLiteral("r@example.de"),
                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(changed.shopNumber, 7);
        QCOMPARE(changed.customEmailEnable, 2);
        const Json written = shopEmailSettingsToJson(changed);
        COMPARE_JSON(written["bcc_email"], Json(nullptr));
        COMPARE_JSON(written["reply_to_email"], Json("r@example.de"));
    }

    void extraFields()
    {
        const ExtraField money = extraFieldFromJson(Json{{"extra_field_id", "e"},
                                                         {"shop_number", 7},
                                                         {"domain", "bought_device"},
                                                         {"field_name", "Preis"},
                                                         {"category", 4},
                                                         {"print_field", true}});
        QCOMPARE(money.category, ExtraFieldCategory::money);
        QVERIFY(!money.required && !money.exportField);
        QCOMPARE(money.options, std::nullopt);
        QCOMPARE(extraFieldCategoryText(money.category), QStringLiteral("ExtraFieldCategory.money"));

        ExtraField fresh = money;
        fresh.extraFieldId.clear();
        QVERIFY(!extraFieldToJson(fresh).contains("extra_field_id"));
        COMPARE_JSON(extraFieldToJson(fresh)["options"], Json(nullptr));

        QSet<ExtraField> keys{money, fresh, money};
        QCOMPARE(keys.size(), 2);
    }

    void additionalPdfIsWrittenWithIdFileNameAndDisplayNameOnly()
    {
        const ShopAdditionalPdf stored(QStringLiteral("p"), 7, QStringLiteral("a.pdf"), QStringLiteral("https://x"),
                                       std::nullopt);
        COMPARE_JSON(shopAdditionalPdfToJson(stored),
                     Json({{"shop_additional_pdf_id", "p"}, {"file_name", "a.pdf"}, {"display_name", nullptr}}));
        const ShopAdditionalPdf fresh({}, 7, QStringLiteral("b.pdf"), std::nullopt, QStringLiteral("AGB"));
        COMPARE_JSON(shopAdditionalPdfToJson(fresh), Json({{"file_name", "b.pdf"}, {"display_name", "AGB"}}));
    }

    void detailsCopyWithClearsOnlyTheOrderListTime()
    {
        const ShopDetails details = shopDetailsFromJson(detailsJson());
        QCOMPARE(details.copyWith({}), details);
        const ShopDetails noMail = details.copyWith({.orderListTime = std::optional<int>()});
        QCOMPARE(noMail.orderListTime, std::nullopt);
        QCOMPARE(noMail.orderListEmail, details.orderListEmail);
        const ShopDetails done = details.copyWith({.firstTime = false});
        QVERIFY(!done.firstTime);
        QCOMPARE(done.orderListTime, std::optional<int>(480));
        QCOMPARE(done.shopNumber, details.shopNumber);

        ShopDetails blank = details;
        blank.kioskNotificationEmail = QString();
        blank.orderListEmail.reset();
        const Json written = shopDetailsToJson(blank);
        COMPARE_JSON(written["kiosk_notification_email"], Json(nullptr));
        COMPARE_JSON(written["order_list_email"], Json(nullptr));

        Json withoutDefaults = detailsJson();
        withoutDefaults.erase("use_billing_status");
        withoutDefaults.erase("enable_customer_id_fields");
        withoutDefaults.erase("order_list_time");
        const ShopDetails read = shopDetailsFromJson(withoutDefaults);
        QVERIFY(!read.useBillingStatus && !read.enableCustomerIdFields);
        QCOMPARE(read.orderListTime, std::nullopt);
    }

    void availableVersionKeepsItsInstantAsSent()
    {
        const Json json{{"version", "3.12.0"},     {"created_at", "2026-10-01T08:00:00.000Z"},
                        {"available_ios", false},  {"available_android", false},
                        {"available_macos", true}, {"available_windows", true},
                        {"available_web", false}};
        const AvailableVersion version = availableVersionFromJson(json);
        QCOMPARE(version.version, QStringLiteral("3.12.0"));
        QCOMPARE(version.createdAt.timeSpec(), Qt::UTC);
        QCOMPARE(version.createdAt.time(), QTime(8, 0));
        QVERIFY(version.availableWindows && !version.availableWeb);
        Json incomplete = json;
        incomplete.erase("available_web");
        QCOMPARE(readError([&] { availableVersionFromJson(incomplete); }),
                 QStringLiteral("key \"available_web\": missing"));
    }

    void timeSlotsAreReadLocalAndWrittenAsHeld()
    {
        Json json = shopJson()["public_calendar_time_slots"][0];
        json["start_time"] = "2000-01-01T08:00:00.000Z";
        const PublicCalendarTimeSlot slot = publicCalendarTimeSlotFromJson(json);
        QCOMPARE(slot.startTime.timeSpec(), Qt::LocalTime);
        QCOMPARE(slot.startTime.time(), QTime(9, 0)); // Berlin, winter time
        const Json written = publicCalendarTimeSlotToJson(slot);
        COMPARE_JSON(written["start_time"], Json("2000-01-01T09:00:00.000"));
        COMPARE_JSON(written["end_time"], Json("2000-01-01T12:00:00.000"));

        PublicCalendarTimeSlot fresh = slot;
        fresh.publicCalendarTimeSlotId.clear();
        QVERIFY(!publicCalendarTimeSlotToJson(fresh).contains("public_calendar_time_slot_id"));
    }
};

MORVANTIS_GUILESS_TEST(ShopEntityTest)
#include "shop_entity_test.moc"
