#include <functional>
#include <thread>

#include <QThreadPool>
#include <QtTest>

#include "core/modules/module_loader.h"
#include "support/test_main.h"

class ModuleLoaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aModuleIsLoadedOnFirstUseAndKept()
    {
        QVERIFY(!isModuleLoaded(u"morvantis_sample_module"));
        auto *answer = moduleFunction<int()>(u"morvantis_sample_module", "morvantisSampleAnswer");
        QCOMPARE(answer(), 42);
        QVERIFY(isModuleLoaded(u"morvantis_sample_module"));
        QVERIFY(moduleFunction<int()>(u"morvantis_sample_module", "morvantisSampleAnswer") == answer);
    }

    void aPreloadedModuleIsLoadedOffTheCallersThread()
    {
        constexpr QStringView module = u"morvantis_thread_sample_module";
        QVERIFY(!isModuleLoaded(module));
        preloadModule(module);
        QTRY_VERIFY(isModuleLoaded(module));
        auto *loadedOn = moduleFunction<std::size_t()>(module, "morvantisLoadedOnThread");
        QVERIFY(loadedOn() != std::hash<std::thread::id>{}(std::this_thread::get_id()));
    }

    // A preload that fails says nothing and loads nothing; the use reports it as before.
    void aModuleThatCannotBePreloadedIsReportedWhenUsed()
    {
        preloadModule(u"morvantis_no_such_module");
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!isModuleLoaded(u"morvantis_no_such_module"));
        QVERIFY_THROWS_EXCEPTION(ModuleUnavailable, moduleSymbol(u"morvantis_no_such_module", "anything"));
    }

    void whatCannotBeLoadedIsReportedNotCalled_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::newRow("missing module") << QStringLiteral("morvantis_no_such_module") << QByteArray("anything");
        QTest::newRow("missing function") << QStringLiteral("morvantis_sample_module") << QByteArray("notThere");
    }

    void whatCannotBeLoadedIsReportedNotCalled()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, symbol);
        try {
            moduleSymbol(module, symbol.constData());
            QFAIL("resolved");
        } catch (const ModuleUnavailable &error) {
            QVERIFY(error.shown().contains(QStringLiteral("fehlt oder ist beschädigt")));
            QVERIFY(QString::fromUtf8(error.what()).contains(module));
        }
        QVERIFY(!isModuleLoaded(u"morvantis_no_such_module"));
    }
};

MORVANTIS_TEST(ModuleLoaderTest)
#include "module_loader_test.moc"
