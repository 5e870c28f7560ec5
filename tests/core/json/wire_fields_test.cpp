#include <QTest>

#include "core/json/wire_color.h"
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

// A nested record read and written through its own fromJson and toJson.
struct Entry {
    QString name;

    static Entry fromJson(const Json &json) { return {wire::requireString(json, "name")}; }
    Json toJson() const { return Json{{"name", wire::toStd(name)}}; }
    bool operator==(const Entry &) const = default;
};

// One member of every kind named by a field table rather than by its type.
struct KindProbe {
    qint64 counter = 0;
    QDateTime stamped;
    std::optional<QDateTime> closed;
    QString note;
    std::optional<QString> remark;
    quint32 color = 0;
    std::optional<Entry> part;
    std::shared_ptr<const Entry> owner;
    QList<Entry> parts;
    qint64 counterCopy = 0;
};

constexpr auto kindFields = std::make_tuple(
    wire::field("counter", &KindProbe::counter), wire::field<wire::TimeAsSent>("stamped", &KindProbe::stamped),
    wire::field<wire::TimeAsSent>("closed", &KindProbe::closed),
    wire::field<wire::TextOrNull>("note", &KindProbe::note, WhenAbsent::keepDefault),
    wire::field<wire::TextOrNull>("remark", &KindProbe::remark),
    wire::field<wire::Color>("color", &KindProbe::color, WhenAbsent::keepDefault),
    wire::field<wire::Nested<Entry>>("part", &KindProbe::part),
    wire::field<wire::SharedNested<Entry>>("owner", &KindProbe::owner, WhenAbsent::keepDefault),
    wire::field<wire::NestedList<Entry>>("parts", &KindProbe::parts, WhenAbsent::keepDefault),
    wire::field("counter_copy", &KindProbe::counterCopy, WhenAbsent::notRead));

QString readBackKinds(const char *text)
{
    try {
        KindProbe probe = wire::readRecord<KindProbe>(Json::parse(text), kindFields);
        probe.counterCopy = probe.counter;
        return QString::fromStdString(wire::writeRecord(probe, kindFields).dump());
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

    void readsAndWritesEachNamedKind_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("result");
        // The colours stand in plain literals: moc misreads a raw string that ends in a quote.
        QTest::newRow("everything given: times kept in the form sent, records nested")
            << QByteArray(R"({"counter": 4294967297, "stamped": "2026-03-01T08:00:00.000", )"
                          R"("closed": "2026-03-01T09:00:00.000Z", "note": "n", "remark": "r", "color": )"
                          "\"#ff102030\""
                          R"(, "part": {"name": "a"}, "owner": {"name": "b"}, "parts": [{"name": "c"}], )"
                          R"("counter_copy": "not read"})")
            << QStringLiteral(R"({"counter":4294967297,"stamped":"2026-03-01T08:00:00.000",)"
                              R"("closed":"2026-03-01T09:00:00.000Z","note":"n","remark":"r","color":)"
                              "\"#ff102030\""
                              R"(,"part":{"name":"a"},"owner":{"name":"b"},"parts":[{"name":"c"}],)"
                              R"("counter_copy":4294967297})");
        QTest::newRow("absent: none and empty texts are null, no owner is null, no parts an empty list")
            << QByteArray(R"({"counter": 1, "stamped": "2026-03-01T08:00:00Z", "remark": ""})")
            << QStringLiteral(R"({"counter":1,"stamped":"2026-03-01T08:00:00.000Z","closed":null,"note":null,)"
                              R"("remark":null,"color":)"
                              "\"#00000000\""
                              R"(,"part":null,"owner":null,"parts":[],"counter_copy":1})");
        QTest::newRow("a nested record that is no object")
            << QByteArray(R"({"counter": 1, "stamped": "2026-03-01T08:00:00Z", "part": 3})")
            << QStringLiteral(R"(error: key "part": expected an object, got number)");
        QTest::newRow("a nested record that does not read")
            << QByteArray(R"({"counter": 1, "stamped": "2026-03-01T08:00:00Z", "owner": {}})")
            << QStringLiteral(R"(error: key "name": missing)");
        QTest::newRow("a list item that is no object")
            << QByteArray(R"({"counter": 1, "stamped": "2026-03-01T08:00:00Z", "parts": [1]})")
            << QStringLiteral(R"(error: key "parts": expected a list of objects, got an item of type number)");
        QTest::newRow("a time that is no date")
            << QByteArray(R"({"counter": 1, "stamped": "soon"})")
            << QStringLiteral(R"(error: key "stamped": not an ISO-8601 date: soon)");
    }
    void readsAndWritesEachNamedKind()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, result);
        QCOMPARE(readBackKinds(json.constData()), result);
    }

    void namesTheRecordWhenItIsNoObject()
    {
        QString message;
        try {
            wire::readRecord<KindProbe>(Json::array(), kindFields, "probe");
        } catch (const wire::ReadError &error) {
            message = QString::fromUtf8(error.what());
        }
        QCOMPARE(message, QStringLiteral("probe: expected an object, got array"));
    }

    // A time that is not valid is none to an optional, as the writers of single values have it.
    void writesAnInvalidOptionalTimeAsNull()
    {
        KindProbe probe;
        probe.closed = QDateTime();
        QVERIFY(wire::writeRecord(probe, kindFields).at("closed").is_null());
    }
};

MORVANTIS_GUILESS_TEST(WireFieldsTest)
#include "wire_fields_test.moc"
