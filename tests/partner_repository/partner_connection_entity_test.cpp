#include <QTest>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "partner_repository/entities/partner_connection_entity.h"
#include "support/test_main.h"

using wire::Json;

class PartnerConnectionEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idsTheBackendHasNotYetReportedReadAsPlaceholders()
    {
        const PartnerConnection connection = PartnerConnection::fromEntity(
            PartnerConnectionEntity::fromJson({{"use_case", "lexware-office"},
                                               {"access_expires", "2026-03-01T11:00:00.000Z"},
                                               {"refresh_expires", "2026-09-01T10:00:00.000Z"}}));
        QCOMPARE(connection.configuration, lexwareOfficeConfiguration());
        QCOMPARE(connection.userId, QStringLiteral("will be added later"));
        QCOMPARE(connection.connectionId, QStringLiteral("will be added later"));
        QCOMPARE(connection.accessExpires, QDateTime(QDate(2026, 3, 1), QTime(12, 0)));  // Berlin, winter time
        QCOMPARE(connection.refreshExpires, QDateTime(QDate(2026, 9, 1), QTime(12, 0))); // summer time
    }

    void writingSendsTheUseCaseAndUtcDates()
    {
        PartnerConnection connection;
        connection.configuration = lexwareOfficeConfiguration();
        connection.userId = QStringLiteral("u-17");
        connection.connectionId = QStringLiteral("c-4711");
        connection.accessExpires = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
        connection.refreshExpires = QDateTime(QDate(2026, 9, 1), QTime(12, 0));
        const Json json = connection.toEntity().toJson();
        COMPARE_JSON(json, (Json{{"use_case", "lexware-office"},
                                 {"user_id", "u-17"},
                                 {"access_expires", "2026-03-01T11:00:00.000Z"},
                                 {"refresh_expires", "2026-09-01T10:00:00.000Z"},
                                 {"connection_id", "c-4711"}}));
        QCOMPARE(PartnerConnection::fromEntity(PartnerConnectionEntity::fromJson(json)), connection);
    }

    void unreadableConnections_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("error");
        const Json dates = {{"access_expires", "2026-03-01T11:00:00.000Z"},
                            {"refresh_expires", "2026-09-01T10:00:00.000Z"}};
        Json unknown = dates;
        unknown["use_case"] = "fremddienst";
        QTest::newRow("unknown partner") << unknown
                                         << QStringLiteral("key \"use_case\": unknown partner \"fremddienst\"");
        QTest::newRow("no partner") << dates << QStringLiteral("key \"use_case\"");
        Json undated = {{"use_case", "lexware-office"}, {"refresh_expires", "2026-09-01T10:00:00.000Z"}};
        QTest::newRow("no expiry") << undated << QStringLiteral("key \"access_expires\"");
    }
    void unreadableConnections()
    {
        QFETCH(Json, json);
        QFETCH(QString, error);
        try {
            PartnerConnectionEntity::fromJson(json);
            QFAIL("read without complaint");
        } catch (const wire::ReadError &failure) {
            QVERIFY2(QString::fromUtf8(failure.what()).startsWith(error), failure.what());
        }
    }
};

MORVANTIS_GUILESS_TEST(PartnerConnectionEntityTest)
#include "partner_connection_entity_test.moc"
