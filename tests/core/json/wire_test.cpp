#include "support/test_main.h"
#include "core/json/wire.h"

#include <QTest>

using wire::Json;

class WireTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeNumbersAcceptIntegralDoubles()
    {
        const Json object = Json::parse(R"({"a": 12, "b": 12.0, "c": 12.5, "d": "12"})");
        QCOMPARE(wire::requireInt(object, "a"), 12);
        QCOMPARE(wire::requireInt(object, "b"), 12);
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, wire::requireInt(object, "c"));
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, wire::requireInt(object, "d"));
    }

    void errorsNameTheKey()
    {
        const Json object = Json::parse(R"({"name": 5})");
        try {
            wire::requireString(object, "job_number");
            QFAIL("no error");
        } catch (const wire::ReadError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("key \"job_number\": missing"));
        }
        try {
            wire::requireString(object, "name");
            QFAIL("no error");
        } catch (const wire::ReadError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("key \"name\": expected a text, got number"));
        }
    }

    void nullAndAbsentReadAsMissing()
    {
        const Json object = Json::parse(R"({"a": null})");
        QCOMPARE(wire::optionalString(object, "a"), std::nullopt);
        QCOMPARE(wire::stringOr(object, "b", QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(wire::intOr(object, "a", 7), 7);
    }

    void instantsAreLocalInMemoryAndUtcOnTheWire()
    {
        const Json object = Json::parse(R"({"t": "2024-03-05T08:07:02.000Z"})");
        const QDateTime time = wire::requireDateTime(object, "t");
        QCOMPARE(time.timeSpec(), Qt::LocalTime);
        QCOMPARE(time.time(), QTime(9, 7, 2)); // Berlin, winter time
        QCOMPARE(wire::formatDateTime(time), QStringLiteral("2024-03-05T08:07:02.000Z"));
    }

    void writingKeepsKeyOrder()
    {
        Json object = Json::object();
        object["z"] = 1;
        object["a"] = wire::toJson(std::optional<QString>{});
        QCOMPARE(wire::dump(object), QByteArray(R"({"z":1,"a":null})"));
    }
};

MORVANTIS_GUILESS_TEST(WireTest)
#include "wire_test.moc"
