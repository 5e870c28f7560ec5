#include <QTest>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "kva_repository/entities/kva_entity.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Json position(const char *idKey, const char *id, int index, double price)
{
    Json json = {{"index", index}, {"option_description", "Option"}, {"option_price", price}};
    if (idKey)
        json[idKey] = id;
    return json;
}

Json estimate(Json required, Json optional = Json::array())
{
    return Json{{"required_positions", std::move(required)},
                {"optional_positions", std::move(optional)},
                {"job_number", "1001"},
                {"kva_price", 50},
                {"kva_net", false},
                {"status",
                 {{"status_index", 4},
                  {"name", "KVA angefragt"},
                  {"type", 1},
                  {"repeat_time", 0},
                  {"external", false},
                  {"internal", false},
                  {"automatic_notification", false},
                  {"clear_storage", false}}},
                {"only_parent_customer", false},
                {"version", 1},
                {"kva_id", "k1"},
                {"created_at", "2026-02-03T10:00:00.000Z"}};
}

Kva read(const Json &json)
{
    return Kva::fromEntity(KvaEntity::fromJson(json));
}

QList<qint64> writtenIndexes(const Json &list)
{
    QList<qint64> indexes;
    for (const Json &item : list)
        indexes.append(item["index"].get<qint64>());
    return indexes;
}

} // namespace

class KvaRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void positionsAreGroupedByTheirIndex()
    {
        const Kva kva = read(estimate(
            Json::array({position("required_position_id", "a", 0, 100), position("required_position_id", "b", 0, 80),
                         position("required_position_id", "c", 1, 30)})));
        QCOMPARE(kva.requiredPositions.size(), 2);
        QCOMPARE(kva.requiredPositions.at(0).size(), 2);
        QCOMPARE(kva.requiredPositions.at(1).size(), 1);
        QCOMPARE(kva.requiredPositions.at(0).at(1).positionId, QStringLiteral("b"));
        QCOMPARE(writtenIndexes(kva.toEntity().toJson()["required_positions"]), (QList<qint64>{0, 0, 1}));
    }

    void aMissingIndexLeavesAnEmptyGroupThatWritesNothing()
    {
        const Kva kva = read(estimate(
            Json::array({position("required_position_id", "a", 0, 10), position("required_position_id", "b", 2, 20)})));
        QCOMPARE(kva.requiredPositions.size(), 3);
        QVERIFY(kva.requiredPositions.at(1).isEmpty());
        QCOMPARE(writtenIndexes(kva.toEntity().toJson()["required_positions"]), (QList<qint64>{0, 2}));
    }

    void theGroupsPlaceDecidesTheWrittenIndex()
    {
        Kva kva = read(estimate(Json::array({position("required_position_id", "a", 0, 10)})));
        kva.requiredPositions[0][0].index = 7;
        QCOMPARE(writtenIndexes(kva.toEntity().toJson()["required_positions"]), (QList<qint64>{0}));
    }

    void sums_data()
    {
        QTest::addColumn<Json>("required");
        QTest::addColumn<Json>("optional");
        QTest::addColumn<double>("minSum");
        QTest::addColumn<double>("topSum");
        const Json options =
            Json::array({position(nullptr, "", 0, 20), position(nullptr, "", 0, 5), position(nullptr, "", 1, -3)});
        QTest::newRow("flat price") << Json::array() << Json::array() << 50.0 << 50.0;
        QTest::newRow("flat price with extras") << Json::array() << options << 50.0 << 70.0;
        QTest::newRow("required groups") << Json::array({position(nullptr, "", 0, 100), position(nullptr, "", 0, 80),
                                                         position(nullptr, "", 1, 30)})
                                         << Json::array() << 110.0 << 130.0;
        QTest::newRow("required groups with extras")
            << Json::array({position(nullptr, "", 0, 100), position(nullptr, "", 0, 80), position(nullptr, "", 1, 30)})
            << options << 110.0 << 150.0;
    }
    void sums()
    {
        QFETCH(Json, required);
        QFETCH(Json, optional);
        QFETCH(double, minSum);
        QFETCH(double, topSum);
        for (Json *list : {&required, &optional})
            for (Json &item : *list)
                item["required_position_id"] = "x";
        const Kva kva = read(estimate(required, optional));
        QCOMPARE(kva.minSum(), minSum);
        QCOMPARE(kva.topSum(), topSum);
    }

    void positionIdsAreWrittenUnderTheGroupsKind()
    {
        Json optionalOne = position("optional_position_id", "o1", 0, 10);
        Kva kva = read(estimate(Json::array(), Json::array({optionalOne})));
        QCOMPARE(kva.optionalPositions.at(0).at(0).positionId, QStringLiteral("o1"));
        // moved into a required group, it is written as a required position
        kva.requiredPositions = kva.optionalPositions;
        kva.requiredPositions[0].append(KvaPosition(QString(), 0, QStringLiteral("Neu"), 5, std::nullopt, false));
        const Json json = kva.toEntity().toJson();
        COMPARE_JSON(json["required_positions"][0]["required_position_id"], "o1");
        QVERIFY(!json["required_positions"][0].contains("optional_position_id"));
        QVERIFY(!json["required_positions"][1].contains("required_position_id"));
        QVERIFY(!json["required_positions"][1].contains("optional_position_id"));
    }

    void aPositionWithoutAnyIdFails()
    {
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(estimate(Json::array({position(nullptr, "", 0, 1)}))));
    }

    void theWriterSendsTheStatusIndexAndKeepsTheDate()
    {
        const Json json = read(estimate(Json::array())).toEntity().toJson();
        COMPARE_JSON(json["status_index"], 4);
        QVERIFY(!json.contains("status"));
        COMPARE_JSON(json["kva_id"], "k1");
        COMPARE_JSON(json["created_at"], "2026-02-03T10:00:00.000Z");
        std::vector<std::string> keys;
        for (const auto &item : json.items())
            keys.push_back(item.key());
        const std::vector<std::string> expected = {"kva_id",
                                                   "job_number",
                                                   "kva_price",
                                                   "kva_description",
                                                   "required_positions",
                                                   "optional_positions",
                                                   "kva_net",
                                                   "status_index",
                                                   "decline_reason",
                                                   "only_parent_customer",
                                                   "version",
                                                   "created_at"};
        QCOMPARE(keys, expected);
    }

    void missingRequiredKeysFail_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : {"required_positions", "optional_positions", "job_number", "kva_price", "kva_net",
                                "status", "only_parent_customer", "version", "created_at"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void missingRequiredKeysFail()
    {
        QFETCH(QString, key);
        Json json = estimate(Json::array());
        json.erase(key.toStdString());
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(json));
    }

    void theCustomersChoiceKeepsTheEstimatesId()
    {
        const Kva kva = read(estimate(Json::array({position("required_position_id", "a", 0, 10)})));
        KvaGroups chosen = kva.requiredPositions;
        chosen[0][0] = chosen[0][0].copyWith(std::nullopt, true);
        Status accepted = kva.status;
        accepted.statusIndex = 5;
        const Kva answered = kva.copyWith(chosen, {}, accepted);
        QCOMPARE(answered.kvaId, QStringLiteral("k1"));
        QVERIFY(answered.requiredPositions.at(0).at(0).selected);
        const Json json = answered.toEntity().toJson();
        COMPARE_JSON(json["kva_id"], "k1");
        COMPARE_JSON(json["status_index"], 5);
    }

    void editingTextsShowAndApplyPrices()
    {
        Json withRegular = position("required_position_id", "a", 0, 12.5);
        withRegular["regular_price"] = 20;
        const Kva kva = read(estimate(Json::array({withRegular, position("required_position_id", "b", 0, 3)})));
        const KvaPosition &first = kva.requiredPositions.at(0).at(0);
        QCOMPARE(first.optionPriceText, QStringLiteral("12,50"));
        QCOMPARE(first.regularPriceText, QStringLiteral("20,00"));
        QCOMPARE(kva.requiredPositions.at(0).at(1).regularPriceText, QString());
    }

    void applyingTypedTexts_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("regular");
        QTest::addColumn<double>("optionPrice");
        QTest::addColumn<std::optional<double>>("regularPrice");
        QTest::newRow("comma") << "12,50"
                               << "" << 12.5 << std::optional<double>();
        QTest::newRow("point") << "12.5"
                               << "15,00" << 12.5 << std::optional<double>(15.0);
        QTest::newRow("thousands") << "1.234,50"
                                   << "x" << 1234.5 << std::optional<double>();
        QTest::newRow("unreadable") << "zwölf"
                                    << "" << 0.0 << std::optional<double>();
    }
    void applyingTypedTexts()
    {
        QFETCH(QString, price);
        QFETCH(QString, regular);
        QFETCH(double, optionPrice);
        QFETCH(std::optional<double>, regularPrice);
        KvaPosition position(QStringLiteral("p"), 1, QStringLiteral("Alt"), 1, 2.0, true);
        position.descriptionText = QStringLiteral("Display");
        position.optionPriceText = price;
        position.regularPriceText = regular;
        const KvaPosition applied = position.applyTextEditingControllers();
        QCOMPARE(applied.optionDescription, QStringLiteral("Display"));
        QCOMPARE(applied.optionPrice, optionPrice);
        QCOMPARE(applied.regularPrice, regularPrice);
        QCOMPARE(applied.selected, false);
        QCOMPARE(applied.index, 1);
        QCOMPARE(applied.positionId, QStringLiteral("p"));
    }
};

MORVANTIS_GUILESS_TEST(KvaRecordTest)
#include "kva_record_test.moc"
