#include <QTest>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "status_repository/entities/status_entity.h"
#include "support/test_main.h"
#include "user_repository/entities/user_entity.h"
#include "user_repository/entities/work_contract_entity.h"

using wire::Json;

namespace {

Json userJson()
{
    return Json{{"email", "anna@example.de"}, {"first_name", "Anna"}, {"last_name", "Berg"}};
}

Json statusJson(int index)
{
    return Json{
        {"status_index", index}, {"name", "S" + std::to_string(index)}, {"repeat_time", 0},      {"external", false},
        {"internal", true},      {"automatic_notification", false},     {"clear_storage", false}};
}

Json contractJson(const char *start)
{
    return Json{
        {"user_email", "anna@example.de"}, {"start_date", start}, {"hours_per_week", 40}, {"payment_per_hour", 15}};
}

User read(const Json &json)
{
    return User::fromEntity(UserEntity::fromJson(json));
}

QString readError(const Json &json)
{
    try {
        UserEntity::fromJson(json);
    } catch (const wire::ReadError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

using Bits = QList<InternalNotificationType>;

NotificationCategories enabled(const Bits &on)
{
    NotificationCategories categories = notificationCategoriesFromBits(0);
    for (InternalNotificationType type : on)
        categories[type] = true;
    return categories;
}

} // namespace

Q_DECLARE_METATYPE(Bits)

class UserEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsNotificationBits_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<Bits>("on");
        using T = InternalNotificationType;
        QTest::newRow("absent") << Json() << Bits{};
        QTest::newRow("5") << Json(5) << Bits{T::jobCreatedKiosk, T::kvaDenied};
        QTest::newRow("all six") << Json(63)
                                 << Bits{T::jobCreatedKiosk, T::kvaAccepted,          T::kvaDenied,
                                         T::codeGiven,       T::calendarEventCreated, T::jobCalendarEventCreated};
        QTest::newRow("bits above 5 ignored") << Json(64 + 128 + 8) << Bits{T::codeGiven};
    }
    void readsNotificationBits()
    {
        QFETCH(Json, value);
        QFETCH(Bits, on);
        Json json = userJson();
        if (!value.is_null())
            json["notification_categories_enabled"] = value;
        const NotificationCategories categories = read(json).notificationCategoriesEnabled;
        QCOMPARE(categories.size(), internalNotificationTypeCount);
        QCOMPARE(categories, enabled(on));
    }

    void writesNotificationBits_data()
    {
        QTest::addColumn<Bits>("on");
        QTest::addColumn<int>("bits");
        using T = InternalNotificationType;
        QTest::newRow("none") << Bits{} << 0;
        QTest::newRow("kvaAccepted and jobCalendarEventCreated")
            << Bits{T::kvaAccepted, T::jobCalendarEventCreated} << 34;
        QTest::newRow("calendarEventCreated") << Bits{T::calendarEventCreated} << 16;
    }
    void writesNotificationBits()
    {
        QFETCH(Bits, on);
        QFETCH(int, bits);
        User user = read(userJson());
        user = user.copyWith({.notificationCategoriesEnabled = enabled(on)});
        COMPARE_JSON(user.toEntity().toJson()["notification_categories_enabled"], Json(bits));
    }

    void readsOnlyBooleanPermissions_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("mixed values") << Json::parse(R"({"a": true, "b": "yes", "c": false})")
                                      << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("c")};
        QTest::newRow("not an object") << Json::parse(R"([true])") << QStringList() << QStringList();
        QTest::newRow("absent") << Json() << QStringList() << QStringList();
    }
    void readsOnlyBooleanPermissions()
    {
        QFETCH(Json, value);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, refused);
        Json json = userJson();
        if (!value.is_null())
            json["permissions"] = value;
        const QMap<QString, bool> permissions = read(json).permissions;
        QCOMPARE(permissions.size(), granted.size() + refused.size());
        for (const QString &key : granted)
            QCOMPARE(permissions.value(key), true);
        for (const QString &key : refused)
            QCOMPARE(permissions.value(key, true), false);
    }

    void canFollowsAdminAndPermissions_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<Json>("permissions");
        QTest::addColumn<bool>("can");
        const Json granted = Json{{"job.set_billing_status", true}};
        const Json refused = Json{{"job.set_billing_status", false}};
        QTest::newRow("admin without the key") << true << Json::object() << true;
        QTest::newRow("admin refused by the map") << true << refused << true;
        QTest::newRow("worker without the key") << false << Json::object() << false;
        QTest::newRow("worker granted") << false << granted << true;
        QTest::newRow("worker refused") << false << refused << false;
    }
    void canFollowsAdminAndPermissions()
    {
        QFETCH(bool, admin);
        QFETCH(Json, permissions);
        QFETCH(bool, can);
        Json json = userJson();
        json["admin"] = admin;
        json["permissions"] = permissions;
        QCOMPARE(read(json).can(QStringLiteral("job.set_billing_status")), can);
    }

    void equalityIgnoresBlockedStatusOrderPictureAndContracts()
    {
        Json first = userJson();
        first["blocked_statuses"] = Json::array({statusJson(3), statusJson(1)});
        first["profile_picture"] = "a.png";
        first["work_contracts"] = Json::array({contractJson("2024-01-01T00:00:00.000Z")});
        Json second = userJson();
        second["blocked_statuses"] = Json::array({statusJson(1), statusJson(3)});

        const User a = read(first);
        const User b = read(second);
        QCOMPARE(a, b);
        QCOMPARE(a.blockedStatuses.first().statusIndex, 3); // the held order is not changed

        second["blocked_statuses"] = Json::array({statusJson(1), statusJson(4)});
        QVERIFY(read(second) != a);
        QVERIFY(a.copyWith({.branchNumber = 2}) != a);
        QVERIFY(a.copyWith({.permissions = QMap<QString, bool>{{QStringLiteral("x"), false}}}) != a);
        QCOMPARE(a.toEntity(), UserEntity::fromJson(first)); // the entity compares every field
        QVERIFY(a.toEntity() != b.toEntity());
    }

    void emptyUser()
    {
        QVERIFY(User{}.isEmpty());
        User withPicture;
        withPicture.profilePicture = QStringLiteral("a.png");
        QVERIFY(withPicture.isEmpty()); // the picture takes no part in equality
        QVERIFY(read(userJson()).isNotEmpty());
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        Json json = userJson();
        json["branch_number"] = 4;
        json["profile_picture"] = "a.png";
        const User user = read(json);
        QCOMPARE(user.copyWith({}), user);
        const User changed = user.copyWith({.profilePicture = QStringLiteral("b.png"), .admin = true});
        QCOMPARE(changed.profilePicture, std::optional<QString>(QStringLiteral("b.png")));
        QVERIFY(changed.admin);
        QCOMPARE(changed.branchNumber, std::optional<int>(4));
    }

    void workContractsAreHeldByStartDate()
    {
        Json json = userJson();
        json["work_contracts"] =
            Json::array({contractJson("2025-03-01T00:00:00.000Z"), contractJson("2024-01-01T00:00:00.000Z")});
        const User user = read(json);
        QCOMPARE(user.workContracts.size(), 2);
        QCOMPARE(user.workContracts.at(0).startDate.date().year(), 2024);
        QCOMPARE(user.workContracts.at(1).startDate.date().year(), 2025);
    }

    void requiredKeysAndNestedRecordsFailTheUser_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value"); // null: remove the key
        QTest::addColumn<QString>("error");
        QTest::newRow("no email") << QStringLiteral("email") << Json() << QStringLiteral("key \"email\": missing");
        QTest::newRow("first name not a text") << QStringLiteral("first_name") << Json(1)
                                               << QStringLiteral("key \"first_name\": expected a text, got number");
        QTest::newRow("no last name") << QStringLiteral("last_name") << Json()
                                      << QStringLiteral("key \"last_name\": missing");
        QTest::newRow("status without name")
            << QStringLiteral("blocked_statuses") << Json::array({Json{{"status_index", 1}}})
            << QStringLiteral("key \"name\": missing");
        QTest::newRow("statuses not a list") << QStringLiteral("blocked_statuses") << Json("1,2")
                                             << QStringLiteral("key \"blocked_statuses\": expected a list, got string");
        QTest::newRow("contract without hours")
            << QStringLiteral("work_contracts")
            << Json::array({Json{{"user_email", "a@b.de"}, {"start_date", "2024-01-01"}, {"payment_per_hour", 1}}})
            << QStringLiteral("key \"hours_per_week\": missing");
        QTest::newRow("notifications not a number") << QStringLiteral("notification_categories_enabled") << Json("5")
                                                    << QStringLiteral("key \"notification_categories_enabled\": "
                                                                      "expected a whole number, got string");
    }
    void requiredKeysAndNestedRecordsFailTheUser()
    {
        QFETCH(QString, key);
        QFETCH(Json, value);
        QFETCH(QString, error);
        Json json = userJson();
        if (value.is_null())
            json.erase(key.toStdString());
        else
            json[key.toStdString()] = value;
        QCOMPARE(readError(json), error);
    }

    void writesTheWrittenKeysInOrder()
    {
        Json json = userJson();
        json["profile_picture_url"] = "https://cdn.example.de/a.png";
        json["has_terminal_pin"] = true;
        json["work_contracts"] = Json::array({contractJson("2024-01-01T00:00:00.000Z")});
        json["blocked_statuses"] = Json::array({statusJson(2)});
        json["permissions"] = Json{{"a", true}};
        const UserEntity entity = UserEntity::fromJson(json);

        const Json plain = entity.toJson();
        QCOMPARE(jsonKeys(plain), keyList({"email", "first_name", "last_name", "profile_picture", "branch_number",
                                           "admin", "blocked_statuses", "notification_categories_enabled"}));
        COMPARE_JSON(plain["profile_picture"], Json(nullptr));
        COMPARE_JSON(plain["branch_number"], Json(nullptr));
        COMPARE_JSON(plain["blocked_statuses"][0], StatusEntity::fromJson(statusJson(2)).toJson());

        const Json withPermissions = entity.toJson(true);
        QCOMPARE(jsonKeys(withPermissions).last(), QStringLiteral("permissions"));
        COMPARE_JSON(withPermissions["permissions"], Json({{"a", true}}));
    }

    void textFormNamesNoMoreThanIdentity()
    {
        Json json = userJson();
        json["admin"] = true;
        QCOMPARE(UserEntity::fromJson(json).toString(), QStringLiteral("UserEntity: {\n"
                                                                       "      email: anna@example.de,\n"
                                                                       "      name: Anna Berg\n"
                                                                       "      admin: true\n"
                                                                       "      branchNumber: N/A,\n"
                                                                       "    }"));
    }

    void workContractWireForm()
    {
        Json json = contractJson("2024-01-01T08:00:00.000Z");
        json["payment_per_hour"] = 15; // an integer is accepted
        const WorkContractEntity contract = WorkContractEntity::fromJson(json);
        QCOMPARE(contract.workContractId, QString());
        QVERIFY(contract.allowOvertime);
        QCOMPARE(contract.vacationDaysPerYear, 0);
        QCOMPARE(contract.paymentPerHour, 15.0);

        const Json written = contract.toJson();
        QCOMPARE(jsonKeys(written),
                 keyList({"user_email", "start_date", "end_date", "hours_per_week", "payment_per_hour",
                          "allow_overtime", "vacation_days_per_year", "notes", "max_pause_minutes_per_day"}));
        COMPARE_JSON(written["start_date"], Json("2024-01-01T08:00:00.000Z"));
        COMPARE_JSON(written["end_date"], Json(nullptr));
        QVERIFY(written["payment_per_hour"].is_number_float());
        COMPARE_JSON(written["max_pause_minutes_per_day"], Json(nullptr));

        json["work_contract_id"] = "wc-1";
        json["end_date"] = "2024-12-31T23:00:00.000Z";
        json["max_pause_minutes_per_day"] = 30;
        const Json stored = WorkContractEntity::fromJson(json).toJson();
        COMPARE_JSON(stored["work_contract_id"], Json("wc-1"));
        COMPARE_JSON(stored["end_date"], Json("2024-12-31T23:00:00.000Z"));
        COMPARE_JSON(stored["max_pause_minutes_per_day"], Json(30));
        QVERIFY(!WorkContractEntity::fromJson(json).toString().contains(QStringLiteral("notes")));
    }

    void permissionDefinitionDefaults()
    {
        const UserPermissionDefinition onlyKey = userPermissionDefinitionFromJson(Json{{"key", "job.delete"}});
        QCOMPARE(onlyKey,
                 (UserPermissionDefinition{QStringLiteral("job.delete"), QStringLiteral("job.delete"), {}, false}));
        const UserPermissionDefinition full = userPermissionDefinitionFromJson(
            Json{{"key", "k"}, {"label", "Löschen"}, {"description", "d"}, {"default", true}});
        QCOMPARE(full,
                 (UserPermissionDefinition{QStringLiteral("k"), QStringLiteral("Löschen"), QStringLiteral("d"), true}));
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, userPermissionDefinitionFromJson(Json{{"label", "x"}}));
    }
};

MORVANTIS_GUILESS_TEST(UserEntityTest)
#include "user_entity_test.moc"
