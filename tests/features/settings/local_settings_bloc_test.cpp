// The workstation settings' holder over a preference store of the test's own: the stored values and
// their defaults, what a save writes, and the pad numbers the page accepts.

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/local_cache.h"
#include "features/settings/blocs/local_settings_bloc.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace settings;

class LocalSettingsBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_store;

    QSettings store() const { return QSettings(m_store, QSettings::IniFormat); }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_store = m_folder->filePath(QStringLiteral("preferences.ini"));
        setPreferenceStorePath(m_store);
        cache() = QVariantMap();
    }
    void cleanup()
    {
        setPreferenceStorePath(QString());
        cache() = QVariantMap();
    }

    void aFreshWorkstationHasPadOneLightModeAndBothSwitchesOn()
    {
        LocalSettingsBloc bloc;
        QCOMPARE(bloc.state().keypadNumber, std::nullopt);
        StateRecorder<LocalSettingsBloc> recorder(bloc);
        bloc.add(LoadLocalSettings{});
        QTRY_COMPARE(recorder.states.size(), 2);
        QCOMPARE(recorder.states[0].status, LocalSettingsStatus::loading);
        QCOMPARE(recorder.states[1], (LocalSettingsState{.status = LocalSettingsStatus::initial,
                                                         .keypadNumber = 1,
                                                         .darkMode = false,
                                                         .showWorkerStatistics = true,
                                                         .showPredictedRevenue = true}));
    }

    void storedValuesAreLoaded()
    {
        {
            QSettings settings = store();
            settings.setValue(QStringLiteral("morvantisSignature"), 4);
            settings.setValue(QStringLiteral("morvantisLight"), false);
            settings.setValue(QStringLiteral("morvantisShowIncomeStat"), false);
        }
        LocalSettingsBloc bloc;
        bloc.add(LoadLocalSettings{});
        QTRY_COMPARE(bloc.state().status, LocalSettingsStatus::initial);
        QCOMPARE(bloc.state().keypadNumber, 4);
        QVERIFY(bloc.state().darkMode);
        QVERIFY(bloc.state().showWorkerStatistics);
        QVERIFY(!bloc.state().showPredictedRevenue);
    }

    void aStoreThatCannotBeReadLeavesNoPadNumber()
    {
        store().setValue(QStringLiteral("morvantisSignature"), QStringLiteral("sieben"));
        LocalSettingsBloc bloc;
        bloc.add(LoadLocalSettings{});
        QTRY_COMPARE(bloc.state().status, LocalSettingsStatus::error);
        QCOMPARE(bloc.state().errorLoading, true);
        QVERIFY(bloc.state().message && bloc.state().message->contains(QStringLiteral("morvantisSignature")));
        QCOMPARE(bloc.state().keypadNumber, std::nullopt);
    }

    void switchesChangeOnlyThePage()
    {
        LocalSettingsBloc bloc;
        bloc.add(LoadLocalSettings{});
        QTRY_COMPARE(bloc.state().status, LocalSettingsStatus::initial);
        bloc.add(ChangeValue{.darkMode = true});
        QCOMPARE(bloc.state().status, LocalSettingsStatus::loaded);
        QVERIFY(bloc.state().darkMode);
        QVERIFY(bloc.state().showWorkerStatistics);
        QCOMPARE(cache().value(CacheKey::darkMode), QVariant(false));
        QVERIFY(!store().contains(QStringLiteral("morvantisLight")));
    }

    void savingWritesTheCacheAndTheStoreWithLightAsTheNegation()
    {
        LocalSettingsBloc bloc;
        bloc.add(LoadLocalSettings{});
        QTRY_COMPARE(bloc.state().status, LocalSettingsStatus::initial);
        bloc.add(ChangeValue{.darkMode = true});
        StateRecorder<LocalSettingsBloc> recorder(bloc);
        bloc.add(SaveLocalSettings{
            .keypadNumber = 12, .darkMode = true, .showWorkerStatistics = false, .showPredictedRevenue = true});
        QTRY_COMPARE(bloc.state().status, LocalSettingsStatus::saved);
        QCOMPARE(recorder.states.first().status, LocalSettingsStatus::loading);
        QCOMPARE(bloc.state().keypadNumber, 12);
        QCOMPARE(cache().value(CacheKey::keypadNumber), QVariant(12));
        QCOMPARE(cache().value(CacheKey::darkMode), QVariant(true));
        QSettings settings = store();
        QCOMPARE(settings.value(QStringLiteral("morvantisSignature")).toInt(), 12);
        QCOMPARE(settings.value(QStringLiteral("morvantisLight")).toString(), QStringLiteral("false"));
        QCOMPARE(settings.value(QStringLiteral("morvantisShowUserStat")).toString(), QStringLiteral("false"));
        QCOMPARE(settings.value(QStringLiteral("morvantisShowIncomeStat")).toString(), QStringLiteral("true"));
    }

    void aSaveThatCannotBeWrittenIsAnError()
    {
        LocalSettingsBloc bloc;
        // Without a load the other preferences are missing from the cache, so the store refuses.
        bloc.add(SaveLocalSettings{.keypadNumber = 3});
        QTRY_COMPARE(bloc.state().status, LocalSettingsStatus::error);
        QCOMPARE(bloc.state().errorLoading, false);
        QVERIFY(bloc.state().message);
    }

    void padNumbersAreWholeNumbersFromOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("number");
        QTest::newRow("twelve") << QStringLiteral("12") << std::optional<int>(12);
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << std::optional<int>(7);
        QTest::newRow("one") << QStringLiteral("1") << std::optional<int>(1);
        QTest::newRow("letters") << QStringLiteral("abc") << std::optional<int>();
        QTest::newRow("zero") << QStringLiteral("0") << std::optional<int>();
        QTest::newRow("negative") << QStringLiteral("-3") << std::optional<int>();
        QTest::newRow("fraction") << QStringLiteral("1,5") << std::optional<int>();
        QTest::newRow("empty") << QString() << std::optional<int>();
    }
    void padNumbersAreWholeNumbersFromOne()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, number);
        QCOMPARE(LocalSettingsBloc::readPadNumber(text), number);
    }
};

MORVANTIS_GUILESS_TEST(LocalSettingsBlocTest)
#include "local_settings_bloc_test.moc"
