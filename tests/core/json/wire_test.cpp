#include <QTest>

#include "core/json/json_depth.h"
#include "core/json/wire.h"
#include "core/json/wire_as_held.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"
#include "support/test_main.h"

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

    void wholeNumbersStayInTheirRange_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("bits");     // 64: requireInt, 32: requireInt32, 0: requireTruncatedInt32
        QTest::addColumn<QString>("read"); // the number read, or empty when it must fail
        QTest::newRow("2^63-1") << QByteArray("9223372036854775807") << 64 << QStringLiteral("9223372036854775807");
        QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << 64 << QStringLiteral("-9223372036854775808");
        QTest::newRow("2^63 unsigned") << QByteArray("9223372036854775808") << 64 << QString();
        QTest::newRow("2^64-1 unsigned") << QByteArray("18446744073709551615") << 64 << QString();
        QTest::newRow("2^64 as a double") << QByteArray("18446744073709551616") << 64 << QString();
        QTest::newRow("1e19") << QByteArray("1e19") << 64 << QString();
        QTest::newRow("-1e19") << QByteArray("-1e19") << 64 << QString();
        QTest::newRow("1e300") << QByteArray("1e300") << 64 << QString();
        QTest::newRow("9.2e18 as a double") << QByteArray("9.2e18") << 64 << QStringLiteral("9200000000000000000");
        QTest::newRow("int: 2^31-1") << QByteArray("2147483647") << 32 << QStringLiteral("2147483647");
        QTest::newRow("int: -2^31") << QByteArray("-2147483648") << 32 << QStringLiteral("-2147483648");
        QTest::newRow("int: 2^31") << QByteArray("2147483648") << 32 << QString();
        QTest::newRow("int: 4294967297 is not 1") << QByteArray("4294967297") << 32 << QString();
        QTest::newRow("int: 4294967297.0") << QByteArray("4294967297.0") << 32 << QString();
        QTest::newRow("truncated: 365.9") << QByteArray("365.9") << 0 << QStringLiteral("365");
        QTest::newRow("truncated: -0.5") << QByteArray("-0.5") << 0 << QStringLiteral("0");
        QTest::newRow("truncated: 1e10") << QByteArray("1e10") << 0 << QString();
        QTest::newRow("truncated: -1e10") << QByteArray("-1e10") << 0 << QString();
    }
    void wholeNumbersStayInTheirRange()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, bits);
        QFETCH(QString, read);
        const Json object = {{"n", Json::parse(value.toStdString())}};
        const auto readIt = [&]() -> qint64 {
            if (bits == 64)
                return wire::requireInt(object, "n");
            if (bits == 32)
                return wire::requireInt32(object, "n");
            return wire::requireTruncatedInt32(object, "n");
        };
        if (!read.isEmpty()) {
            QCOMPARE(QString::number(readIt()), read);
            return;
        }
        try {
            readIt();
            QFAIL("no error");
        } catch (const wire::ReadError &error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.startsWith(u"key \"n\": "_qs) && text.endsWith(u" is out of range"_qs), qPrintable(text));
        }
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

    // Keys that share a length, a first letter or a beginning with another are told apart by the whole name.
    void keysAreFoundByTheirWholeName()
    {
        const Json object = Json::parse(R"({"cod": "b", "code": "a", "coda": null, "xode": "c", "code2": "d"})");
        QCOMPARE(wire::optionalString(object, "code"), QStringLiteral("a"));
        QCOMPARE(wire::optionalString(object, "cod"), QStringLiteral("b"));
        QCOMPARE(wire::optionalString(object, "xode"), QStringLiteral("c"));
        QCOMPARE(wire::optionalString(object, "code2"), QStringLiteral("d"));
        QCOMPARE(wire::optionalString(object, "coda"), std::nullopt);
        QCOMPARE(wire::optionalString(object, "codb"), std::nullopt);
        QCOMPARE(wire::optionalString(object, ""), std::nullopt);
        QCOMPARE(wire::optionalString(Json::parse(R"({"": "e"})"), ""), QStringLiteral("e"));
    }

    // Each list reader on one value: the texts read (joined by "|"), or the error it fails with.
    void listReadersTellAbsentFromWrong_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("result");
        const QString missing = QStringLiteral("error: key \"l\": missing");
        const QString noList = QStringLiteral("error: key \"l\": expected a list, got string");
        QTest::newRow("listOr: absent") << QByteArray() << u"listOr"_qs << QString();
        QTest::newRow("listOr: null") << QByteArray("null") << u"listOr"_qs << QString();
        QTest::newRow("listOr: no list") << QByteArray(R"("a")") << u"listOr"_qs << noList;
        QTest::newRow("listOr: any items")
            << QByteArray(R"(["a", 7, {"n": 1}])") << u"listOr"_qs << QStringLiteral(R"(a|7|{"n":1})");
        QTest::newRow("requireList: absent") << QByteArray() << u"requireList"_qs << missing;
        QTest::newRow("requireList: null") << QByteArray("null") << u"requireList"_qs << missing;
        QTest::newRow("requireList: empty") << QByteArray("[]") << u"requireList"_qs << QString();
        QTest::newRow("objectListOr: absent") << QByteArray() << u"objectListOr"_qs << QString();
        QTest::newRow("objectListOr: no list") << QByteArray(R"("a")") << u"objectListOr"_qs << noList;
        QTest::newRow("objectListOr: objects")
            << QByteArray(R"([{"n": 1}, {}])") << u"objectListOr"_qs << QStringLiteral(R"({"n":1}|{})");
        QTest::newRow("objectListOr: a text item")
            << QByteArray(R"([{}, "a"])") << u"objectListOr"_qs
            << QStringLiteral("error: key \"l\": expected a list of objects, got an item of type string");
        QTest::newRow("requireObjectList: absent") << QByteArray() << u"requireObjectList"_qs << missing;
    }
    void listReadersTellAbsentFromWrong()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, reader);
        QFETCH(QString, result);
        Json object = Json::object();
        if (!value.isEmpty())
            object["l"] = Json::parse(value.toStdString());
        const auto read = [&]() -> QStringList {
            if (reader == u"listOr")
                return wire::listOr<QString>(object, "l", &wire::textForm);
            if (reader == u"requireList")
                return wire::requireList<QString>(object, "l", &wire::textForm);
            if (reader == u"objectListOr")
                return wire::objectListOr<QString>(object, "l", &wire::textForm);
            return wire::requireObjectList<QString>(object, "l", &wire::textForm);
        };
        QString got;
        try {
            got = read().join(u'|');
        } catch (const wire::ReadError &error) {
            got = u"error: "_qs + QString::fromUtf8(error.what());
        }
        QCOMPARE(got, result);
    }

    void nestedAndNumberTextsRead()
    {
        const Json object = Json::parse(R"({"id": 42, "name": "Ana", "none": null, "ids": {"job_number": "J7"},
                                             "empty": {}, "wrong": [1]})");
        QCOMPARE(wire::textFormOr(object, "id"), u"42"_qs);
        QCOMPARE(wire::textFormOr(object, "name"), u"Ana"_qs);
        QCOMPARE(wire::textFormOr(object, "none"), QString());
        QCOMPARE(wire::textFormOr(object, "absent"), QString());
        QCOMPARE(wire::optionalNestedString(object, "ids", "job_number"), std::optional<QString>(u"J7"_qs));
        QCOMPARE(wire::optionalNestedString(object, "empty", "job_number"), std::nullopt);
        QCOMPARE(wire::optionalNestedString(object, "none", "job_number"), std::nullopt);
        QCOMPARE(wire::optionalNestedString(object, "absent", "job_number"), std::nullopt);
        try {
            wire::optionalNestedString(object, "wrong", "job_number");
            QFAIL("no error");
        } catch (const wire::ReadError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"key \"wrong\": expected an object, got array"_qs);
        }
    }

    void instantsAreLocalInMemoryAndUtcOnTheWire()
    {
        const Json object = Json::parse(R"({"t": "2024-03-05T08:07:02.000Z"})");
        const QDateTime time = wire::requireDateTime(object, "t");
        QCOMPARE(time.timeSpec(), Qt::LocalTime);
        QCOMPARE(time.time(), QTime(9, 7, 2)); // Berlin, winter time
        QCOMPARE(wire::formatDateTime(time), QStringLiteral("2024-03-05T08:07:02.000Z"));
    }

    // The backend's own form is read by a quick path, from the JSON text and from a QString; every form
    // must read as Qt's ISO-8601 reader reads it: converted to local time, or as sent for the records
    // that keep their dates as the backend sent them.
    void instantsReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("milliseconds, winter") << QStringLiteral("2024-03-05T08:07:02.000Z");
        QTest::newRow("milliseconds, summer") << QStringLiteral("2024-07-31T22:59:59.999Z");
        QTest::newRow("no milliseconds") << QStringLiteral("2024-03-05T08:07:02Z");
        QTest::newRow("the hour clocks go back") << QStringLiteral("2024-10-27T00:30:00.000Z");
        QTest::newRow("the hour clocks go forward") << QStringLiteral("2024-03-31T01:00:00.000Z");
        QTest::newRow("leap day") << QStringLiteral("2024-02-29T12:00:00.000Z");
        QTest::newRow("an offset") << QStringLiteral("2024-03-05T08:07:02.000+02:00");
        QTest::newRow("no zone") << QStringLiteral("2024-03-05T08:07:02.000");
        QTest::newRow("one digit of a second") << QStringLiteral("2024-03-05T08:07:02.5Z");
        QTest::newRow("end of day") << QStringLiteral("2024-03-05T24:00:00.000Z");
        QTest::newRow("no such day") << QStringLiteral("2023-02-29T12:00:00.000Z");
        QTest::newRow("no such hour") << QStringLiteral("2024-03-05T25:00:00.000Z");
        QTest::newRow("a letter in the year") << QStringLiteral("2O24-03-05T08:07:02.000Z");
        QTest::newRow("a space for the T") << QStringLiteral("2024-03-05 08:07:02.000Z");
        QTest::newRow("a digit of another script") << QStringLiteral("2024-03-05T08:07:0\u0662.000Z");
    }
    void instantsReadAsQtReadsThem()
    {
        QFETCH(QString, text);
        QDateTime expected = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!expected.isValid())
            expected = QDateTime::fromString(text, Qt::ISODate);
        const QDateTime read = wire::parseDateTime(text);
        QCOMPARE(read.isValid(), expected.isValid());
        if (!expected.isValid()) {
            QVERIFY(!wire::parseDateTimeAsSent(text).isValid());
            QVERIFY_THROWS_EXCEPTION(wire::ReadError, wire::requireDateTime(Json{{"t", text.toStdString()}}, "t"));
            QVERIFY_THROWS_EXCEPTION(wire::ReadError,
                                     wire::requireDateTimeAsSent(Json{{"t", text.toStdString()}}, "t"));
            QVERIFY_THROWS_EXCEPTION(wire::ReadError,
                                     wire::optionalDateTimeAsSent(Json{{"t", text.toStdString()}}, "t"));
            return;
        }
        const QDateTime asSent = wire::parseDateTimeAsSent(text);
        QCOMPARE(asSent, expected);
        QCOMPARE(asSent.timeSpec(), expected.timeSpec() == Qt::LocalTime ? Qt::LocalTime : Qt::UTC);
        QCOMPARE(asSent.time(), expected.timeSpec() == Qt::LocalTime ? expected.time() : expected.toUTC().time());
        const Json holder{{"t", text.toStdString()}};
        for (const QDateTime &held :
             {wire::requireDateTimeAsSent(holder, "t"), wire::optionalDateTimeAsSent(holder, "t").value()}) {
            QCOMPARE(held, asSent);
            QCOMPARE(held.timeSpec(), asSent.timeSpec());
            QCOMPARE(held.time(), asSent.time());
        }
        expected = expected.toLocalTime();
        const QDateTime fromJson = wire::requireDateTime(Json{{"t", text.toStdString()}}, "t");
        for (const QDateTime &local : {read, fromJson}) {
            QCOMPARE(local, expected);
            QCOMPARE(local.timeSpec(), Qt::LocalTime);
            QCOMPARE(local.date(), expected.date());
            QCOMPARE(local.time(), expected.time());
        }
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
        QTest::newRow("escaped quote keeps the text open") << "[\"\\\"" + QByteArray(100, '{') + "\"]" << false;
        QTest::newRow("escaped backslash closes the text") << "[\"\\\\\"," + QByteArray(100, '[') << true;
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

MORVANTIS_GUILESS_TEST(WireTest)
#include "wire_test.moc"
