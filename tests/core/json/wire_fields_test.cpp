#include <QTest>

#include "core/json/wire_fields.h"
#include "support/test_main.h"

using wire::FieldUse;
using wire::Json;

namespace {

// One member of every kind and use the field table knows.
struct FieldProbe {
    QString id;
    QString name;
    QString notes;
    std::optional<QString> contact;
    std::optional<QString> reference;
    std::optional<QString> url;
    double amount = 0;
    double share = 0;
    int count = 0;
    int tries = 0;
    bool open = false;
    bool urgent = false;
};

constexpr auto probeFields = std::make_tuple(
    wire::field("id", &FieldProbe::id, FieldUse::assigned), wire::field("name", &FieldProbe::name),
    wire::field("notes", &FieldProbe::notes, FieldUse::defaulted), wire::field("contact", &FieldProbe::contact),
    wire::field("reference", &FieldProbe::reference, FieldUse::assigned),
    wire::field("url", &FieldProbe::url, FieldUse::readOnly), wire::field("amount", &FieldProbe::amount),
    wire::field("share", &FieldProbe::share, FieldUse::defaulted), wire::field("count", &FieldProbe::count),
    wire::field("tries", &FieldProbe::tries, FieldUse::defaulted), wire::field("open", &FieldProbe::open),
    wire::field("urgent", &FieldProbe::urgent, FieldUse::defaulted));

// The probe read from `text` and written back, or the error reading it failed with.
QString readBack(const char *text)
{
    try {
        const auto probe = wire::readRecord<FieldProbe>(Json::parse(text), probeFields);
        return QString::fromStdString(wire::writeRecord(probe, probeFields).dump());
    } catch (const wire::ReadError &error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

class WireFieldsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesEachUse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("result");
        QTest::newRow("everything given")
            << QByteArray(R"({"id": "7", "name": "A", "notes": "n", "contact": "c", "reference": "r", "url": "u",
                              "amount": 1.5, "share": 0.5, "count": 2, "tries": 3, "open": true, "urgent": true})")
            << QStringLiteral(R"({"id":"7","name":"A","notes":"n","contact":"c","reference":"r","amount":1.5,)"
                              R"("share":0.5,"count":2,"tries":3,"open":true,"urgent":true})");
        QTest::newRow("unset: empty id and no reference left out, no contact null, defaults written")
            << QByteArray(R"({"id": "", "name": "A", "contact": null, "amount": 1, "count": 0, "share": null,
                              "open": false, "urgent": null})")
            << QStringLiteral(R"({"name":"A","notes":"","contact":null,"amount":1.0,"share":0.0,"count":0,)"
                              R"("tries":0,"open":false,"urgent":false})");
        QTest::newRow("an empty reference is set, so written")
            << QByteArray(R"({"id": "7", "name": "A", "reference": "", "amount": 1, "count": 0, "open": true})")
            << QStringLiteral(R"({"id":"7","name":"A","notes":"","contact":null,"reference":"","amount":1.0,)"
                              R"("share":0.0,"count":0,"tries":0,"open":true,"urgent":false})");
        QTest::newRow("a required text missing") << QByteArray(R"({"id": "7", "amount": 1, "count": 0, "open": true})")
                                                 << QStringLiteral(R"(error: key "name": missing)");
        QTest::newRow("an assigned id is still required")
            << QByteArray(R"({"name": "A", "amount": 1, "count": 0, "open": true})")
            << QStringLiteral(R"(error: key "id": missing)");
        QTest::newRow("a required flag missing") << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0})")
                                                 << QStringLiteral(R"(error: key "open": missing)");
        QTest::newRow("the first bad key in table order is named")
            << QByteArray(R"({"id": "7", "name": "A", "amount": "1", "count": "x", "open": true})")
            << QStringLiteral(R"(error: key "amount": expected a number, got string)");
        QTest::newRow("a defaulted value of the wrong kind still fails")
            << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0, "tries": "3", "open": true})")
            << QStringLiteral(R"(error: key "tries": expected a whole number, got string)");
        QTest::newRow("a defaulted flag of the wrong kind still fails")
            << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0, "open": true, "urgent": 1})")
            << QStringLiteral(R"(error: key "urgent": expected a boolean, got number)");
    }
    void readsAndWritesEachUse()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, result);
        QCOMPARE(readBack(json.constData()), result);
    }
};

MORVANTIS_GUILESS_TEST(WireFieldsTest)
#include "wire_fields_test.moc"
