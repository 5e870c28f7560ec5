#include <QTest>

#include "core/utils/program_version.h"
#include "support/test_main.h"

class ProgramVersionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparesWithTheRunningVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("same") << QStringLiteral("3.12.0") << 0;
        QTest::newRow("older patch") << QStringLiteral("3.11.9") << -1;
        QTest::newRow("newer minor, fewer pieces") << QStringLiteral("3.13") << 1;
        QTest::newRow("fewer pieces counts older") << QStringLiteral("3.12") << -1;
        QTest::newRow("extra piece counts newer") << QStringLiteral("3.12.0.1") << 1;
        QTest::newRow("numeric not textual order") << QStringLiteral("3.9.0") << -1;
        QTest::newRow("major wins") << QStringLiteral("4.0.0") << 1;
        QTest::newRow("newer patch") << QStringLiteral("3.12.1") << 1;
        // Whatever the backend sends that is not dotted whole numbers cannot be ordered: never newer.
        QTest::newRow("letters") << QStringLiteral("3.13.0-beta") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("trailing dot") << QStringLiteral("4.0.") << 0;
    }
    void comparesWithTheRunningVersion()
    {
        QFETCH(QString, version);
        QFETCH(int, result);
        QCOMPARE(compareVersions(version), result);
    }
};

MORVANTIS_GUILESS_TEST(ProgramVersionTest)
#include "program_version_test.moc"
