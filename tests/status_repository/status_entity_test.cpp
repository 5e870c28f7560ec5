#include <QTest>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "status_repository/entities/status_entity.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Json statusJson(int index, const char *name)
{
    return Json{{"status_index", index},
                {"name", name},
                {"type", 1},
                {"repeat_time", 7},
                {"color", "#1E88E5"},
                {"external", true},
                {"internal", false},
                {"email_text", "Bitte {kalender} buchen"},
                {"automatic_notification", true},
                {"clear_storage", false}};
}

Status read(const Json &json)
{
    return Status::fromEntity(StatusEntity::fromJson(json));
}

QString readError(const Json &json)
{
    try {
        StatusEntity::fromJson(json);
    } catch (const wire::ReadError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class StatusEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryField()
    {
        const Status status = read(statusJson(3, "In Reparatur"));
        QCOMPARE(status.statusIndex, 3);
        QCOMPARE(status.name, QStringLiteral("In Reparatur"));
        QCOMPARE(status.toString(), QStringLiteral("In Reparatur"));
        QCOMPARE(status.type, StatusType::kvaAsked);
        QCOMPARE(status.repeatTime, 7);
        QCOMPARE(status.color, std::optional<quint32>(0xff1e88e5));
        QVERIFY(status.external);
        QVERIFY(!status.internal);
        QCOMPARE(status.emailText, std::optional<QString>(QStringLiteral("Bitte {kalender} buchen")));
        QVERIFY(status.automaticNotification);
        QVERIFY(!status.clearStorage);
        QVERIFY(!status.nextStatus);
        QVERIFY(!status.appointmentStatus);
    }

    void typeDefaultsAndRange_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<Json>("type");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("index");
        QTest::newRow("absent") << false << Json() << true << 0;
        QTest::newRow("null") << true << Json(nullptr) << true << 0;
        QTest::newRow("last role") << true << Json(7) << true << 7;
        QTest::newRow("past the last role") << true << Json(8) << false << 0;
        QTest::newRow("negative") << true << Json(-1) << false << 0;
    }
    void typeDefaultsAndRange()
    {
        QFETCH(bool, present);
        QFETCH(Json, type);
        QFETCH(bool, readable);
        QFETCH(int, index);
        Json json = statusJson(1, "Neu");
        if (present)
            json["type"] = type;
        else
            json.erase("type");
        if (!readable) {
            QVERIFY(readError(json).startsWith(QStringLiteral("key \"type\"")));
            return;
        }
        QCOMPARE(statusTypeIndex(read(json).type), index);
    }

    void coloursKeepAlphaAndAreWrittenWithEightDigits_data()
    {
        QTest::addColumn<Json>("color");
        QTest::addColumn<Json>("written");
        QTest::newRow("six digits are opaque") << Json("#00FF00") << Json("#ff00ff00");
        QTest::newRow("eight digits keep alpha") << Json("#8000FF00") << Json("#8000ff00");
        QTest::newRow("black with zero alpha") << Json("#00000000") << Json("#00000000");
        QTest::newRow("no colour") << Json(nullptr) << Json(nullptr);
    }
    void coloursKeepAlphaAndAreWrittenWithEightDigits()
    {
        QFETCH(Json, color);
        QFETCH(Json, written);
        Json json = statusJson(1, "Neu");
        json["color"] = color;
        COMPARE_JSON(StatusEntity::fromJson(json).toJson()["color"], written);
    }

    void unreadableColoursFailTheRecord_data()
    {
        QTest::addColumn<QString>("color");
        QTest::newRow("no hash") << QStringLiteral("1e88e5");
        QTest::newRow("three digits") << QStringLiteral("#fff");
        QTest::newRow("not hexadecimal") << QStringLiteral("#gg88e5");
        QTest::newRow("seven digits") << QStringLiteral("#1e88e51");
    }
    void unreadableColoursFailTheRecord()
    {
        QFETCH(QString, color);
        Json json = statusJson(1, "Neu");
        json["color"] = color.toStdString();
        QVERIFY(readError(json).startsWith(QStringLiteral("key \"color\"")));
    }

    void requiredKeysFailWhenMissingOrMistyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("wrongValue");
        QTest::newRow("status_index") << QStringLiteral("status_index") << Json("3");
        QTest::newRow("name") << QStringLiteral("name") << Json(3);
        QTest::newRow("repeat_time") << QStringLiteral("repeat_time") << Json(true);
        QTest::newRow("external") << QStringLiteral("external") << Json(1);
        QTest::newRow("internal") << QStringLiteral("internal") << Json("true");
        QTest::newRow("automatic_notification") << QStringLiteral("automatic_notification") << Json(0);
        QTest::newRow("clear_storage") << QStringLiteral("clear_storage") << Json("nein");
    }
    void requiredKeysFailWhenMissingOrMistyped()
    {
        QFETCH(QString, key);
        QFETCH(Json, wrongValue);
        const QString prefix = QStringLiteral("key \"%1\"").arg(key);
        Json json = statusJson(1, "Neu");
        json.erase(key.toStdString());
        QCOMPARE(readError(json), prefix + QStringLiteral(": missing"));
        json[key.toStdString()] = wrongValue;
        QVERIFY(readError(json).startsWith(prefix));
    }

    void nestedStatusesAreReadToAnyDepthAndWrittenWithTheDirectIndex()
    {
        Json last = statusJson(9, "Abgeholt");
        Json middle = statusJson(5, "Fertig");
        middle["next_status"] = last;
        Json first = statusJson(1, "Neu");
        first["next_status"] = middle;
        first["next_status_index"] = 77; // never read
        first["appointment_status"] = statusJson(4, "Termin");

        const Status status = read(first);
        QVERIFY(status.nextStatus);
        QCOMPARE(status.nextStatus->statusIndex, 5);
        QVERIFY(status.nextStatus->nextStatus);
        QCOMPARE(status.nextStatus->nextStatus->name, QStringLiteral("Abgeholt"));
        QCOMPARE(status.appointmentStatus->statusIndex, 4);

        const Json written = status.toEntity().toJson();
        COMPARE_JSON(written["next_status_index"], Json(5));
        COMPARE_JSON(written["appointment_status_index"], Json(4));
        COMPARE_JSON(written["next_status"]["next_status_index"], Json(9));
        COMPARE_JSON(written["next_status"]["next_status"]["next_status"], Json(nullptr));
        QCOMPARE(read(written), status);
    }

    void writesFourteenKeysInOrderWithNulls()
    {
        Json json = statusJson(2, "Warten");
        json.erase("color");
        json.erase("email_text");
        const Json written = StatusEntity::fromJson(json).toJson();
        QCOMPARE(jsonKeys(written),
                 keyList({"name", "status_index", "type", "repeat_time", "color", "external", "internal", "email_text",
                          "automatic_notification", "clear_storage", "next_status", "next_status_index",
                          "appointment_status", "appointment_status_index"}));
        COMPARE_JSON(written["color"], Json(nullptr));
        COMPARE_JSON(written["email_text"], Json(nullptr));
        COMPARE_JSON(written["appointment_status_index"], Json(nullptr));
    }

    void equalityComparesNestedStatusesByValue()
    {
        Json json = statusJson(1, "Neu");
        json["next_status"] = statusJson(2, "Weiter");
        const Status a = read(json);
        const Status b = read(json); // separately read: different nested objects
        QVERIFY(a.nextStatus.get() != b.nextStatus.get());
        QCOMPARE(a, b);

        json["next_status"]["repeat_time"] = 8;
        QVERIFY(read(json) != a);

        Status withoutNext = a;
        withoutNext.nextStatus = nullptr;
        QVERIFY(withoutNext != a);
    }

    void rolesHaveLabelsAndTextForms()
    {
        QCOMPARE(statusTypes().size(), statusTypeCount);
        QCOMPARE(statusTypesDescription().size(), statusTypeCount);
        QCOMPARE(statusTypes().at(statusTypeIndex(StatusType::kvaDeclinedReturn)),
                 QStringLiteral("KVA abgelehnt - Gerät zurück - 3"));
        QCOMPARE(statusTypeText(StatusType::deviceSend), QStringLiteral("StatusType.deviceSend"));
        QCOMPARE(statusTypeFromIndex(5), std::optional<StatusType>(StatusType::inRepair));
    }
};

MORVANTIS_GUILESS_TEST(StatusEntityTest)
#include "status_entity_test.moc"
