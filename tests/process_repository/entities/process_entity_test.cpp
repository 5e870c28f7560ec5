#include <nlohmann/json.hpp>

#include <QTest>

#include "process_repository/entities/process_entity.h"
#include "process_repository/models/process.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

class ProcessEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsTheFourKeysInOrder()
    {
        const Process process{4, QStringLiteral("Express"), false, true};
        const Json json = process.toEntity().toJson();
        QCOMPARE(json.dump(), std::string(R"({"process_index":4,"name":"Express","main":false,"important":true})"));
        QCOMPARE(Process::fromEntity(ProcessEntity::fromJson(json)), process);
        QCOMPARE(process.toString(), QStringLiteral("Express"));
    }

    // No key has a default: a process without its flags would silently lose the main mark.
    void everyKeyIsRequired_data()
    {
        QTest::addColumn<std::string>("key");
        for (const char *key : {"process_index", "name", "main", "important"})
            QTest::newRow(key) << std::string(key);
    }
    void everyKeyIsRequired()
    {
        QFETCH(std::string, key);
        Json json = Json::parse(R"({"process_index": 1, "name": "Standard", "main": true, "important": false})");
        json.erase(key);
        QVERIFY_THROWS_EXCEPTION(std::exception, ProcessEntity::fromJson(json));
    }
};

MORVANTIS_GUILESS_TEST(ProcessEntityTest)
#include "process_entity_test.moc"
