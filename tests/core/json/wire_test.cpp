#include "core/json/wire.h"

#include <QTest>

#include "core/json/json_depth.h"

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

    void nestingIsCountedOutsideStringsOnly_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("tooDeep");
        QTest::newRow("64 lists") << QByteArray(64, '[') + QByteArray(64, ']') << false;
        QTest::newRow("65 lists") << QByteArray(65, '[') + QByteArray(65, ']') << true;
        QTest::newRow("65 unclosed lists") << QByteArray(65, '[') << true;
        QTest::newRow("objects and lists mixed")
            << QByteArray("{\"a\":[").repeated(33) + QByteArray("]}").repeated(33) << true;
        QTest::newRow("brackets inside a text") << "{\"a\":\"" + QByteArray(100, '[') + "\"}" << false;
        QTest::newRow("escaped quote keeps the text open")
            << "[\"\\\"" + QByteArray(100, '{') + "\"]" << false;
        QTest::newRow("escaped backslash closes the text")
            << "[\"\\\\\"," + QByteArray(100, '[') << true;
        QTest::newRow("siblings do not add up") << QByteArray("[[]]").repeated(100) << false;
    }
    void nestingIsCountedOutsideStringsOnly()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, tooDeep);
        QCOMPARE(wire::exceedsJsonNesting(std::string_view(text.constData(), size_t(text.size()))), tooDeep);
        if (tooDeep)
            QVERIFY_THROWS_EXCEPTION(wire::TooDeepError, wire::parse(text));
    }

    void writingKeepsKeyOrder()
    {
        Json object = Json::object();
        object["z"] = 1;
        object["a"] = wire::toJson(std::optional<QString>{});
        QCOMPARE(wire::dump(object), QByteArray(R"({"z":1,"a":null})"));
    }
};

QTEST_GUILESS_MAIN(WireTest)
#include "wire_test.moc"
