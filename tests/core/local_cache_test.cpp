#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "support/test_main.h"
#include "wait_for_task.h"

namespace {

QVariantMap defaults()
{
    return {
        {CacheKey::keypadNumber, 1},
        {CacheKey::darkMode, false},
        {CacheKey::showWorkerStatistics, true},
        {CacheKey::showPredictedRevenue, true},
        {CacheKey::lastVersionNumber, QString()},
        {CacheKey::selectedStatus, QVariant::fromValue(QList<int>())},
        {CacheKey::selectedDeviceGroups, QStringList()},
        {CacheKey::sortDate, 0},
    };
}

QVariantMap with(QVariantMap map, const QVariantMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// QVariant compares a QString "1" equal to the int 1; the preferences must come back with their types.
void compareTyped(const QVariantMap &actual, const QVariantMap &expected)
{
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        QVERIFY2(value.metaType() == it.value().metaType(),
                 qPrintable(it.key() + QStringLiteral(": ") + QString::fromLatin1(value.typeName())));
        QVERIFY2(value == it.value(), qPrintable(it.key()));
    }
}

} // namespace

class LocalCacheTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_store;
    int m_stores = 0;

    // Each store gets a file of its own: QSettings keeps parsed files per process, so a fresh file
    // is the only way to read an INI text as a restarted program would.
    QString freshStorePath() { return m_dir->filePath(QStringLiteral("prefs%1.ini").arg(++m_stores)); }

    void writeStore(const QByteArray &text)
    {
        m_store = freshStorePath();
        QFile file(m_store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        setPreferenceStorePath(m_store);
    }

    // What a restarted program reads: the saved file's text parsed afresh.
    void restart()
    {
        const QString copy = freshStorePath();
        QVERIFY(QFile::copy(m_store, copy));
        m_store = copy;
        setPreferenceStorePath(m_store);
        cache() = {};
    }

    QStringList logLines()
    {
        logger().flush();
        QFile file(m_dir->filePath(QStringLiteral("log.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_store = freshStorePath();
        setPreferenceStorePath(m_store);
        logger().setFilePath(m_dir->filePath(QStringLiteral("log.txt")));
        cache() = {};
    }

    void cleanup()
    {
        logger().flush();
        setPreferenceStorePath({});
        cache() = {};
    }

    void freshWorkstationGetsDefaults()
    {
        cache().insert(QStringLiteral("createdCustomer"), QStringLiteral("kept"));
        waitForTask(loadCache());
        QCOMPARE(cache().take(QStringLiteral("createdCustomer")), QVariant(QStringLiteral("kept")));
        compareTyped(cache(), defaults());
    }

    void readsStoredText_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("light off is dark mode on")
            << QByteArray("[General]\nmorvantisLight=false\n") << with(defaults(), {{CacheKey::darkMode, true}});
        QTest::newRow("every preference set")
            << QByteArray("[General]\nmorvantisSignature=3\nmorvantisLight=true\nmorvantisShowUserStat=false\n"
                          "morvantisShowIncomeStat=false\nlastVersionNumber=3.11.0\nselectedStatus=3, 12\n"
                          "selectedDeviceGroups=Handy, Tablet\nsortDate=2\n")
            << QVariantMap{
                   {CacheKey::keypadNumber, 3},
                   {CacheKey::darkMode, false},
                   {CacheKey::showWorkerStatistics, false},
                   {CacheKey::showPredictedRevenue, false},
                   {CacheKey::lastVersionNumber, QStringLiteral("3.11.0")},
                   {CacheKey::selectedStatus, QVariant::fromValue(QList<int>{3, 12})},
                   {CacheKey::selectedDeviceGroups, QStringList{QStringLiteral("Handy"), QStringLiteral("Tablet")}},
                   {CacheKey::sortDate, 2}};
        QTest::newRow("one status") << QByteArray("[General]\nselectedStatus=7\n")
                                    << with(defaults(),
                                            {{CacheKey::selectedStatus, QVariant::fromValue(QList<int>{7})}});
        QTest::newRow("empty list") << QByteArray("[General]\nselectedStatus=@Invalid()\n") << defaults();
        QTest::newRow("sort mode stored as true")
            << QByteArray("[General]\nsortDate=true\n") << with(defaults(), {{CacheKey::sortDate, 1}});
        QTest::newRow("sort mode stored as false") << QByteArray("[General]\nsortDate=false\n") << defaults();
        QTest::newRow("version that looks like a number")
            << QByteArray("[General]\nlastVersionNumber=3\n")
            << with(defaults(), {{CacheKey::lastVersionNumber, QStringLiteral("3")}});
    }
    void readsStoredText()
    {
        QFETCH(QByteArray, store);
        QFETCH(QVariantMap, expected);
        writeStore(store);
        waitForTask(loadCache());
        compareTyped(cache(), expected);
    }

    void wrongTypeFailsTheWholeLoad_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QString>("key");
        QTest::newRow("station number not a number")
            << QByteArray("morvantisSignature=zwei\n") << QStringLiteral("morvantisSignature");
        QTest::newRow("station number a boolean")
            << QByteArray("morvantisSignature=true\n") << QStringLiteral("morvantisSignature");
        QTest::newRow("light a number") << QByteArray("morvantisLight=1\n") << QStringLiteral("morvantisLight");
        QTest::newRow("version a list") << QByteArray("lastVersionNumber=3, 4\n")
                                        << QStringLiteral("lastVersionNumber");
        QTest::newRow("status not whole") << QByteArray("selectedStatus=3, 1.5\n") << QStringLiteral("selectedStatus");
        QTest::newRow("status not a number")
            << QByteArray("selectedStatus=offen\n") << QStringLiteral("selectedStatus");
        QTest::newRow("sort mode a text") << QByteArray("sortDate=Datum\n") << QStringLiteral("sortDate");
    }
    void wrongTypeFailsTheWholeLoad()
    {
        QFETCH(QByteArray, store);
        QFETCH(QString, key);
        // Valid entries before the bad one must not reach the cache either.
        writeStore("[General]\nmorvantisLight=false\n" + store);
        const QVariantMap before{{CacheKey::darkMode, false}};
        cache() = before;
        try {
            waitForTask(loadCache());
            QFAIL("loadCache accepted a wrong type");
        } catch (const PreferenceError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(key), error.what());
        }
        QCOMPARE(cache(), before);
    }

    void corruptStoreGivesDefaults_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::newRow("broken section header")
            << QByteArray("[General\nmorvantisSignature=zwei\nmorvantisLight=1\nselectedStatus=x\n");
        QTest::newRow("undecodable values") << QByteArray("[General]\nmorvantisSignature=@Variant(\\0\\0\\x1\\xff)\n"
                                                          "morvantisLight=@Variant(\\0)\nsortDate=@Invalid()\n");
        static const char noise[] = "\xff\xfe\x00\x01[\x02=\x03\n\x00\x00";
        QTest::newRow("binary noise") << QByteArray(noise, sizeof noise - 1);
    }
    void corruptStoreGivesDefaults()
    {
        QFETCH(QByteArray, store);
        writeStore(store);
        waitForTask(loadCache());
        compareTyped(cache(), defaults());
    }

    void preferencesSurviveARestart()
    {
        waitForTask(loadCache());
        const QVariantMap changed =
            with(defaults(), {{CacheKey::keypadNumber, 4},
                              {CacheKey::darkMode, true},
                              {CacheKey::showWorkerStatistics, false},
                              {CacheKey::lastVersionNumber, QStringLiteral("3.12.0")},
                              {CacheKey::selectedStatus, QVariant::fromValue(QList<int>{3, 12})},
                              {CacheKey::selectedDeviceGroups, QStringList{QStringLiteral("Handy")}},
                              {CacheKey::sortDate, 2}});
        cache() = changed;
        waitForTask(saveCache());

        QSettings stored(m_store, QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("morvantisLight")).toBool(), false);
        QCOMPARE(stored.value(QStringLiteral("selectedStatus")).toStringList(),
                 (QStringList{QStringLiteral("3"), QStringLiteral("12")}));

        restart();
        waitForTask(loadCache());
        compareTyped(cache(), changed);
        QVERIFY(logLines().last().endsWith(QLatin1String(" [INFO] saved cache")));
    }

    void absentDeviceGroupsAreSavedEmpty()
    {
        writeStore("[General]\nselectedDeviceGroups=Handy, Tablet\n");
        cache() = defaults();
        cache().remove(CacheKey::selectedDeviceGroups);
        waitForTask(saveCache());
        restart();
        waitForTask(loadCache());
        compareTyped(cache(), defaults());
    }

    void saveStopsAtTheFirstBadEntry_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("stationNumberWritten");
        QTest::newRow("station number absent") << CacheKey::keypadNumber << QVariant() << false;
        QTest::newRow("station number a text") << CacheKey::keypadNumber << QVariant(QStringLiteral("4")) << false;
        QTest::newRow("dark mode a number") << CacheKey::darkMode << QVariant(1) << true;
        QTest::newRow("version absent") << CacheKey::lastVersionNumber << QVariant() << true;
        QTest::newRow("statuses as texts")
            << CacheKey::selectedStatus << QVariant(QStringList{QStringLiteral("3")}) << true;
        QTest::newRow("device groups a text")
            << CacheKey::selectedDeviceGroups << QVariant(QStringLiteral("Handy")) << true;
        QTest::newRow("sort mode a boolean") << CacheKey::sortDate << QVariant(true) << true;
    }
    void saveStopsAtTheFirstBadEntry()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, stationNumberWritten);
        cache() = with(defaults(), {{CacheKey::keypadNumber, 5}});
        if (value.isValid())
            cache().insert(key, value);
        else
            cache().remove(key);
        try {
            waitForTask(saveCache());
            QFAIL("saveCache accepted a bad entry");
        } catch (const PreferenceError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(key), error.what());
        }
        QSettings stored(m_store, QSettings::IniFormat);
        QCOMPARE(stored.contains(QStringLiteral("morvantisSignature")), stationNumberWritten);
        QVERIFY(!stored.contains(QStringLiteral("sortDate")));
        QVERIFY(!logLines().join(u'\n').contains(QLatin1String("saved cache")));
    }

    void emptiedCacheFailsAtTheStationNumber()
    {
        // What a sign-in leaves behind before the next load.
        cache() = {};
        QVERIFY_THROWS_EXCEPTION(PreferenceError, waitForTask(saveCache()));
        QVERIFY(!QFile::exists(m_store));
    }

    void unwritableStoreIsNotReportedAsSaved()
    {
        // A folder where the store file should be.
        QVERIFY(QDir().mkpath(m_store));
        cache() = defaults();
        QVERIFY_THROWS_EXCEPTION(PreferenceError, waitForTask(saveCache()));
        QVERIFY(!logLines().join(u'\n').contains(QLatin1String("saved cache")));
    }
};

MORVANTIS_GUILESS_TEST(LocalCacheTest)
#include "local_cache_test.moc"
