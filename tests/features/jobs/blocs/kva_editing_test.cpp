// The working rules of the estimate dialogs: groups paired, split, moved and emptied, the version
// numbers, the estimate handed over on saving, and the checks of the option choice and the list.

#include <QTest>

#include "features/jobs/blocs/kva_editing.h"
#include "support/test_main.h"

namespace {

KvaPosition kvaEditingOption(const QString &name, double price = 0, bool selected = false)
{
    KvaPosition option(QString(), 0, name, price, std::nullopt, selected);
    return option;
}

// "A B | C" for groups [A, B] and [C]: the descriptions as typed, groups separated by bars.
QString kvaEditingShape(const KvaGroups &groups)
{
    QStringList parts;
    for (const QList<KvaPosition> &group : groups) {
        QStringList names;
        for (const KvaPosition &option : group)
            names << option.descriptionText;
        parts << names.join(u' ');
    }
    return parts.join(QStringLiteral(" | "));
}

KvaGroups kvaEditingGroups(const QString &shape)
{
    KvaGroups groups;
    for (const QString &part : shape.split(QStringLiteral(" | "))) {
        QList<KvaPosition> group;
        for (const QString &name : part.split(u' '))
            group << kvaEditingOption(name);
        groups << group;
    }
    return groups;
}

Status kvaEditingStatus(StatusType type, const QString &name = QStringLiteral("KVA"))
{
    Status status;
    status.name = name;
    status.type = type;
    return status;
}

Kva kvaEditingEstimate(std::optional<QString> id, StatusType type, qint64 version = 0)
{
    KvaData data;
    data.kvaId = std::move(id);
    data.status = kvaEditingStatus(type);
    data.version = version;
    return Kva(data);
}

} // namespace

class KvaEditingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupOperations_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("after");
        QTest::newRow("pair group 1 with group 2 of three")
            << QStringLiteral("A | B | C") << QStringLiteral("merge") << 0 << 0 << QStringLiteral("A B | C");
        QTest::newRow("pairing the last group changes nothing")
            << QStringLiteral("A | B") << QStringLiteral("merge") << 1 << 0 << QStringLiteral("A | B");
        QTest::newRow("split after option 1 of three")
            << QStringLiteral("A B C") << QStringLiteral("split") << 0 << 0 << QStringLiteral("A | B C");
        QTest::newRow("split after the last option changes nothing")
            << QStringLiteral("A B") << QStringLiteral("split") << 0 << 1 << QStringLiteral("A B");
        QTest::newRow("first of three to the end")
            << QStringLiteral("A | B | C") << QStringLiteral("move") << 0 << 3 << QStringLiteral("B | C | A");
        QTest::newRow("last of three to the top")
            << QStringLiteral("A | B | C") << QStringLiteral("move") << 2 << 0 << QStringLiteral("C | A | B");
        QTest::newRow("dropped on its own place")
            << QStringLiteral("A | B | C") << QStringLiteral("move") << 1 << 2 << QStringLiteral("A | B | C");
        QTest::newRow("deleting the only option drops the group")
            << QStringLiteral("A | B") << QStringLiteral("remove") << 0 << 0 << QStringLiteral("B");
        QTest::newRow("deleting the first of two keeps the group")
            << QStringLiteral("A B | C") << QStringLiteral("remove") << 0 << 0 << QStringLiteral("B | C");
        QTest::newRow("a group out of range changes nothing")
            << QStringLiteral("A") << QStringLiteral("remove") << 3 << 0 << QStringLiteral("A");
    }

    void groupOperations()
    {
        QFETCH(QString, before);
        QFETCH(QString, operation);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, after);
        const KvaGroups groups = kvaEditingGroups(before);
        KvaGroups result;
        if (operation == QStringLiteral("merge"))
            result = kvaedit::mergeWithNext(groups, a);
        else if (operation == QStringLiteral("split"))
            result = kvaedit::splitAfter(groups, a, b);
        else if (operation == QStringLiteral("move"))
            result = kvaedit::moveGroup(groups, a, b);
        else
            result = kvaedit::removeOption(groups, a, b);
        QCOMPARE(kvaEditingShape(result), after);
    }

    void addedGroupStartsWithOneZeroPricedOption()
    {
        const KvaGroups groups = kvaedit::addGroup(kvaEditingGroups(QStringLiteral("A | B")));
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.last().size(), 1);
        QCOMPARE(groups.last().first().index, 2);
        QCOMPARE(groups.last().first().optionPriceText, QStringLiteral("0,00"));
        QCOMPARE(groups.last().first().regularPriceText, QString());
    }

    void versionCountsOnFromTheLatestEstimate()
    {
        Job job;
        QCOMPARE(kvaedit::storedVersion(std::nullopt, job), 0);
        job.kvas = {kvaEditingEstimate(QStringLiteral("k2"), StatusType::kvaAccepted, 1),
                    kvaEditingEstimate(QStringLiteral("k1"), StatusType::kvaAccepted, 0)};
        QCOMPARE(kvaedit::storedVersion(std::nullopt, job), 2);
        QCOMPARE(kvaedit::storedVersion(job.kvas.last(), job), 0);
        // Listed oldest first or mixed, the new estimate still counts on from the highest version.
        job.kvas = {kvaEditingEstimate(QStringLiteral("k1"), StatusType::kvaAccepted, 0),
                    kvaEditingEstimate(QStringLiteral("k3"), StatusType::kvaAccepted, 2),
                    kvaEditingEstimate(QStringLiteral("k2"), StatusType::kvaAccepted, 1)};
        QCOMPARE(kvaedit::storedVersion(std::nullopt, job), 3);
    }

    void answeredEstimatesAreReadOnly_data()
    {
        QTest::addColumn<bool>("withId");
        QTest::addColumn<StatusType>("type");
        QTest::addColumn<bool>("editable");
        QTest::newRow("asked") << true << StatusType::kvaAsked << true;
        QTest::newRow("accepted") << true << StatusType::kvaAccepted << false;
        QTest::newRow("declined, returned") << true << StatusType::kvaDeclinedReturn << false;
        QTest::newRow("declined, disposed") << true << StatusType::kvaDeclinedTrash << false;
        QTest::newRow("pending, whatever its status") << false << StatusType::kvaAccepted << true;
    }

    void answeredEstimatesAreReadOnly()
    {
        QFETCH(bool, withId);
        QFETCH(StatusType, type);
        QFETCH(bool, editable);
        const Kva kva = kvaEditingEstimate(withId ? std::optional(QStringLiteral("k1")) : std::nullopt, type);
        QCOMPARE(kvaedit::isEditable(kva), editable);
        QVERIFY(kvaedit::isEditable(std::nullopt));
    }

    void groupedShopSeedsTheFirstRequiredGroup()
    {
        QVERIFY(kvaedit::initialRequired(std::nullopt, false).isEmpty());
        const KvaGroups fresh = kvaedit::initialRequired(std::nullopt, true);
        QCOMPARE(fresh.size(), 1);
        QCOMPARE(fresh.first().size(), 1);
        QCOMPARE(fresh.first().first().optionPriceText, QString());

        KvaData flat;
        flat.kvaId = QStringLiteral("k1");
        flat.kvaPrice = 12.5;
        flat.kvaDescription = QStringLiteral("Display tauschen");
        const KvaGroups seeded = kvaedit::initialRequired(Kva(flat), true);
        QCOMPARE(seeded.size(), 1);
        QCOMPARE(seeded.first().first().descriptionText, QStringLiteral("Display tauschen"));
        QCOMPARE(seeded.first().first().optionPriceText, QStringLiteral("12,50"));
        QCOMPARE(seeded.first().first().optionPrice, 12.5);
        QVERIFY(kvaedit::isSimpleMode(Kva(flat), false));
        QVERIFY(!kvaedit::isSimpleMode(Kva(flat), true));
    }

    void savedEstimateIsAskedAgainWithoutChoices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");
        QTest::newRow("comma") << QStringLiteral("12,5") << 12.5;
        QTest::newRow("point") << QStringLiteral("12.5") << 12.5;
        QTest::newRow("two decimals") << QStringLiteral("12,50") << 12.5;
        QTest::newRow("thousands") << QStringLiteral("1.234,56") << 1234.56;
        QTest::newRow("empty") << QStringLiteral("") << 0.0;
    }

    void savedEstimateIsAskedAgainWithoutChoices()
    {
        QFETCH(QString, typed);
        QFETCH(double, price);
        KvaData answered;
        answered.kvaId = QStringLiteral("k7");
        answered.status = kvaEditingStatus(StatusType::kvaDeclinedReturn);
        answered.declineReason = QStringLiteral("zu teuer");
        answered.version = 3;
        const Kva opened(answered);
        kvaedit::KvaDraft draft;
        draft.priceText = typed;
        draft.description = QStringLiteral("Akku");
        KvaPosition chosen = kvaEditingOption(QStringLiteral("Akku"), 40, true);
        chosen.optionPriceText = QStringLiteral("45,5");
        draft.required = {{chosen}};
        draft.net = true;
        const Status asked = kvaEditingStatus(StatusType::kvaAsked, QStringLiteral("Kostenvoranschlag angelegt"));
        const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
        const Kva built = kvaedit::buildKva(opened, QStringLiteral("4711"), draft, asked, 3, now);
        QCOMPARE(built.kvaId, std::optional<QString>(QStringLiteral("k7")));
        QCOMPARE(built.version, 3);
        QCOMPARE(built.jobNumber, QStringLiteral("4711"));
        QCOMPARE(built.status, asked);
        QCOMPARE(built.declineReason, std::optional<QString>());
        QCOMPARE(built.createdAt, now);
        QCOMPARE(built.kvaPrice, price);
        QVERIFY(built.kvaNet);
        QCOMPARE(built.requiredPositions.first().first().optionPrice, 45.5);
        QVERIFY(!built.requiredPositions.first().first().selected);
    }

    void requiredChoiceNeedsExactlyOnePerGroup_data()
    {
        QTest::addColumn<QList<QList<bool>>>("selected");
        QTest::addColumn<bool>("complete");
        QTest::newRow("no groups") << QList<QList<bool>>{} << true;
        QTest::newRow("single option ticked") << QList<QList<bool>>{{true}} << true;
        QTest::newRow("single option not ticked") << QList<QList<bool>>{{false}} << false;
        QTest::newRow("one of a pair") << QList<QList<bool>>{{false, true}, {true}} << true;
        QTest::newRow("a second group empty") << QList<QList<bool>>{{true}, {false, false}} << false;
    }

    void requiredChoiceNeedsExactlyOnePerGroup()
    {
        QFETCH(QList<QList<bool>>, selected);
        QFETCH(bool, complete);
        KvaGroups groups;
        for (const QList<bool> &flags : selected) {
            QList<KvaPosition> group;
            for (bool flag : flags)
                group << kvaEditingOption(QStringLiteral("x"), 1, flag);
            groups << group;
        }
        QCOMPARE(kvaedit::requiredChoiceComplete(groups), complete);
        QVERIFY(kvaedit::requiredChoiceComplete(std::nullopt));
    }

    void newEstimateWaitsForTheAnswerOfTheLatest()
    {
        Job job;
        QVERIFY(kvaedit::canStartNew(job, std::nullopt));
        job.kvas = {kvaEditingEstimate(QStringLiteral("k1"), StatusType::kvaAsked)};
        QVERIFY(!kvaedit::canStartNew(job, std::nullopt));
        job.kvas = {kvaEditingEstimate(QStringLiteral("k1"), StatusType::kvaDeclinedTrash)};
        QVERIFY(kvaedit::canStartNew(job, std::nullopt));
        QVERIFY(!kvaedit::canStartNew(job, kvaEditingEstimate(std::nullopt, StatusType::kvaAsked)));
    }
};

MORVANTIS_GUILESS_TEST(KvaEditingTest)
#include "kva_editing_test.moc"
