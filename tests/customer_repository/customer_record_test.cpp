#include <QTest>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "customer_repository/entities/customer_entity.h"
#include "customer_repository/models/customer.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Customer read(const char *json)
{
    return Customer::fromEntity(CustomerEntity::fromJson(Json::parse(json)));
}

Json write(const Customer &customer)
{
    return customer.toEntity().toJson();
}

} // namespace

class CustomerRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categoryIsNormalisedOnReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("category");
        QTest::newRow("absent") << R"({})"
                                << "Kunde";
        QTest::newRow("null") << R"({"category": null})"
                              << "Kunde";
        QTest::newRow("Firma") << R"({"category": "Firma"})"
                               << "Kunde";
        QTest::newRow("COMPANY") << R"({"category": "COMPANY"})"
                                 << "Kunde";
        QTest::newRow("Person") << R"({"category": "Person"})"
                                << "Kunde";
        QTest::newRow("Vendor") << R"({"category": "Vendor"})"
                                << "Lieferant";
        QTest::newRow("lieferant") << R"({"category": "lieferant"})"
                                   << "Lieferant";
        QTest::newRow("supplier") << R"({"category": "supplier"})"
                                  << "Lieferant";
        QTest::newRow("unknown") << R"({"category": "partner"})"
                                 << "Kunde";
    }
    void categoryIsNormalisedOnReading()
    {
        QFETCH(QString, json);
        QFETCH(QString, category);
        QCOMPARE(read(json.toUtf8().constData()).category, category);
    }

    void categoryIsWrittenLowerCase()
    {
        Customer customer = read(R"({"category": "Vendor"})");
        COMPARE_JSON(write(customer)["category"], "lieferant");
        customer.category = QStringLiteral("company");
        COMPARE_JSON(write(customer)["category"], "company");
    }

    void missingKeysReadAsDefaults()
    {
        const Customer customer = read(R"({"first_name": "  Anna ", "last_name": null})");
        QCOMPARE(customer.firstName, QStringLiteral("Anna"));
        QCOMPARE(customer.lastName, QString());
        QCOMPARE(customer.customerNumber, std::nullopt);
        QCOMPARE(customer.firm, std::nullopt);
        QCOMPARE(customer.version, std::nullopt);
        QVERIFY(customer.parentCustomers.isEmpty());
        QVERIFY(customer.children.isEmpty());
    }

    void titleIsReadFromTitleAndWrittenAsTitel()
    {
        const Customer withTitle = read(R"({"title": "Dr."})");
        const Json json = write(withTitle);
        COMPARE_JSON(json["titel"], "Dr.");
        QVERIFY(!json.contains("title"));
        QCOMPARE(read(R"({"titel": "Dr."})").title, QString());
    }

    void optionalTextsAreWrittenByTheirRules()
    {
        Customer customer;
        customer.taxNumber = QStringLiteral("   ");
        customer.idType = QStringLiteral(" ");
        customer.idNumber = QStringLiteral("\t");
        customer.notice = QStringLiteral("  ");
        customer.b2bCode = QStringLiteral(" ");
        Json json = write(customer);
        for (const char *key : {"tax_number", "id_type", "id_number", "notice", "b2b_code"})
            QVERIFY2(json[key].is_null(), key);

        customer.taxNumber = QStringLiteral(" 12/345 ");
        customer.idNumber = QStringLiteral(" L01X ");
        customer.notice = QStringLiteral(" ruft zurück ");
        customer.b2bCode = QStringLiteral(" 9x ");
        json = write(customer);
        COMPARE_JSON(json["tax_number"], "12/345");
        COMPARE_JSON(json["id_number"], "L01X");
        COMPARE_JSON(json["notice"], " ruft zurück ");
        COMPARE_JSON(json["b2b_code"], " 9x ");
    }

    void writerFillsNoneAndKeepsKeyOrder()
    {
        const Json json = write(read(R"({"customer_number": "K-7"})"));
        COMPARE_JSON(json["version"], 0);
        COMPARE_JSON(json["company"], "");
        COMPARE_JSON(json["mobile"], "");
        COMPARE_JSON(json["lexware_contact_id"], nullptr);
        std::vector<std::string> keys;
        for (const auto &item : json.items())
            keys.push_back(item.key());
        const std::vector<std::string> expected = {
            "customer_number", "salutation", "titel",      "first_name", "last_name",
            "company",         "street",     "plz",        "city",       "email",
            "mobile",          "telephone",  "tax_number", "category",   "lexware_contact_id",
            "version",         "notice",     "b2b_code",   "id_type",    "id_number",
            "parents"};
        QCOMPARE(keys, expected);
    }

    void parentsAreWrittenWholeAndChildrenNever()
    {
        const Customer customer = read(R"({
            "customer_number": "3",
            "parents": [{"customer_number": "1", "parents": [{"customer_number": "0"}]},
                        {"customer_number": "2"}],
            "children": [{"customer_number": "4"}]})");
        QCOMPARE(customer.parentCustomers.size(), 2);
        QCOMPARE(customer.children.size(), 1);
        const Json json = write(customer);
        QVERIFY(!json.contains("children"));
        QCOMPARE(json["parents"].size(), 2u);
        COMPARE_JSON(json["parents"][0]["customer_number"], "1");
        COMPARE_JSON(json["parents"][0]["parents"][0]["customer_number"], "0");
        COMPARE_JSON(json["parents"][1]["parents"], Json::array());
    }

    void wronglyTypedValuesFail_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("number as text") << R"({"first_name": 5})";
        QTest::newRow("parents not a list") << R"({"parents": {"customer_number": "1"}})";
        QTest::newRow("parent not an object") << R"({"parents": ["1"]})";
        QTest::newRow("version as text") << R"({"version": "3"})";
    }
    void wronglyTypedValuesFail()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(json.toUtf8().constData()));
    }

    void textForms()
    {
        Customer customer = read(R"({"customer_number": "10", "first_name": "Anna", "last_name": "Berg",
            "email": "", "telephone": "0301", "street": "Weg 1", "plz": "10115", "city": "Berlin"})");
        QCOMPARE(customer.toShortString(), QStringLiteral("10 Anna Berg"));
        QCOMPARE(customer.toString(), QStringLiteral("10 Anna Berg 0301 Weg 1 10115 Berlin"));
        customer.firm = QStringLiteral("Berg GmbH");
        customer.email = QStringLiteral("a@b.de");
        customer.mobile = QStringLiteral("0170");
        QCOMPARE(customer.toShortString(), QStringLiteral("10 Anna Berg Berg GmbH a@b.de"));
        QCOMPARE(customer.toString(), QStringLiteral("10 Anna Berg Berg GmbH a@b.de 0170 0301 Weg 1 10115 Berlin"));
    }

    void copyWithChangesOnlyTheGivenFields()
    {
        const Customer customer = read(R"({"customer_number": "10", "email": "alt@b.de", "notice": "x"})");
        Customer::Changes changes;
        changes.email = QStringLiteral("neu@b.de");
        changes.b2bCode = QStringLiteral("X7");
        const Customer copy = customer.copyWith(changes);
        QCOMPARE(copy.email, QStringLiteral("neu@b.de"));
        QCOMPARE(copy.b2bCode, QStringLiteral("X7"));
        Customer expected = customer;
        expected.email = copy.email;
        expected.b2bCode = copy.b2bCode;
        QCOMPARE(copy, expected);
        QCOMPARE(customer.copyWith({}), customer);
    }
};

MORVANTIS_GUILESS_TEST(CustomerRecordTest)
#include "customer_record_test.moc"
