#include <QTest>

#include "core/json/wire_fields.h"
#include "support/test_main.h"

using wire::Json;
using wire::WhenAbsent;
using wire::Written;

namespace {

// One member of every kind and rule the field table knows.
struct FieldProbe {
    QString id;
    QString name;
    QString notes;
    QString tag;
    std::optional<QString> contact;
    std::optional<QString> reference;
    std::optional<QString> url;
    double amount = 0;
    double share = 0;
    int count = 0;
    int tries = 5;
    std::optional<int> limit;
    bool open = false;
    bool urgent = true;
    QDateTime start;
    std::optional<QDateTime> end;
};

constexpr auto probeFields = std::make_tuple(
    wire::field("id", &FieldProbe::id, Written::whenSet), wire::field("name", &FieldProbe::name),
    wire::field("notes", &FieldProbe::notes, WhenAbsent::keepDefault),
    wire::field("tag", &FieldProbe::tag, WhenAbsent::keepDefault, Written::whenSet),
    wire::field("contact", &FieldProbe::contact), wire::field("reference", &FieldProbe::reference, Written::whenSet),
    wire::field("url", &FieldProbe::url, Written::never), wire::field("amount", &FieldProbe::amount),
    wire::field("share", &FieldProbe::share, WhenAbsent::keepDefault), wire::field("count", &FieldProbe::count),
    wire::field("tries", &FieldProbe::tries, WhenAbsent::keepDefault), wire::field("limit", &FieldProbe::limit),
    wire::field("open", &FieldProbe::open), wire::field("urgent", &FieldProbe::urgent, WhenAbsent::keepDefault),
    wire::field("start", &FieldProbe::start), wire::field("end", &FieldProbe::end));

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
    void readsAndWritesEachRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("result");
        QTest::newRow("everything given")
            << QByteArray(R"({"id": "7", "name": "A", "notes": "n", "tag": "t", "contact": "c", "reference": "r",
                              "url": "u", "amount": 1.5, "share": 0.5, "count": 2, "tries": 3, "limit": 30,
                              "open": true, "urgent": false, "start": "2026-03-01T08:00:00.000Z",
                              "end": "2026-03-01T09:30:00.000Z"})")
            << QStringLiteral(R"({"id":"7","name":"A","notes":"n","tag":"t","contact":"c","reference":"r",)"
                              R"("amount":1.5,"share":0.5,"count":2,"tries":3,"limit":30,"open":true,"urgent":false,)"
                              R"("start":"2026-03-01T08:00:00.000Z","end":"2026-03-01T09:30:00.000Z"})");
        QTest::newRow("unset: empty ids and no reference left out, no optional null, defaults kept")
            << QByteArray(R"({"id": "", "name": "A", "contact": null, "amount": 1, "count": 0, "share": null,
                              "open": false, "urgent": null, "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"({"name":"A","notes":"","contact":null,"amount":1.0,"share":0.0,"count":0,)"
                              R"("tries":5,"limit":null,"open":false,"urgent":true,)"
                              R"("start":"2026-03-01T08:00:00.000Z","end":null})");
        QTest::newRow("an empty reference is set, so written")
            << QByteArray(R"({"id": "7", "name": "A", "reference": "", "amount": 1, "count": 0, "open": true,
                              "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"({"id":"7","name":"A","notes":"","contact":null,"reference":"","amount":1.0,)"
                              R"("share":0.0,"count":0,"tries":5,"limit":null,"open":true,"urgent":true,)"
                              R"("start":"2026-03-01T08:00:00.000Z","end":null})");
        QTest::newRow("a required text missing")
            << QByteArray(R"({"id": "7", "amount": 1, "count": 0, "open": true, "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"(error: key "name": missing)");
        QTest::newRow("an id written only when set is still required")
            << QByteArray(R"({"name": "A", "amount": 1, "count": 0, "open": true, "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"(error: key "id": missing)");
        QTest::newRow("a required flag missing")
            << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0, "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"(error: key "open": missing)");
        QTest::newRow("a required time missing")
            << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0, "open": true})")
            << QStringLiteral(R"(error: key "start": missing)");
        QTest::newRow("the first bad key in table order is named")
            << QByteArray(R"({"id": "7", "name": "A", "amount": "1", "count": "x", "open": true})")
            << QStringLiteral(R"(error: key "amount": expected a number, got string)");
        QTest::newRow("a defaulted value of the wrong kind still fails")
            << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0, "tries": "3", "open": true,
                              "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"(error: key "tries": expected a whole number, got string)");
        QTest::newRow("a defaulted flag of the wrong kind still fails")
            << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0, "open": true, "urgent": 1,
                              "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"(error: key "urgent": expected a boolean, got number)");
        QTest::newRow("an optional number of the wrong kind still fails")
            << QByteArray(R"({"id": "7", "name": "A", "amount": 1, "count": 0, "limit": 1.5, "open": true,
                              "start": "2026-03-01T08:00:00Z"})")
            << QStringLiteral(R"(error: key "limit": expected a whole number, got number)");
    }
    void readsAndWritesEachRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, result);
        QCOMPARE(readBack(json.constData()), result);
    }
};

MORVANTIS_GUILESS_TEST(WireFieldsTest)
#include "wire_fields_test.moc"
