#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "core/logging/developer_log.h"
#include "core/logging/logger.h"
#include "support/test_main.h"

namespace {

// Every message Qt's logging lets through while it is installed.
QStringList g_loggerTestConsole;

void loggerTestCapture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_loggerTestConsole << message;
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

const QRegularExpression timePrefix(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )"));

} // namespace

class LoggerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

    QStringList written()
    {
        logger().flush();
        return fileLines(m_path);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("logs/morvantis_logs.log"));
        logger().setFilePath(m_path);
    }

    void cleanup() { logger().flush(); }

    void warningWithErrorAndTraceIsOneLine()
    {
        logger().warning(QStringLiteral("Fehler beim Laden der Aufträge: timeout"), QStringLiteral("secret-error"),
                         QStringLiteral("#0 frame"));
        const QStringList lines = written();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(timePrefix.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        QCOMPARE(lines.first().mid(25), QStringLiteral("[WARNING] Fehler beim Laden der Aufträge: timeout"));
        QVERIFY(!lines.first().contains(QLatin1String("secret-error")));
        QVERIFY(!lines.first().contains(QLatin1String("#0 frame")));
    }

    void everyLevelReachesTheFile_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        QTest::newRow("trace") << int(LogLevel::Trace) << QStringLiteral("TRACE");
        QTest::newRow("debug") << int(LogLevel::Debug) << QStringLiteral("DEBUG");
        QTest::newRow("info") << int(LogLevel::Info) << QStringLiteral("INFO");
        QTest::newRow("warning") << int(LogLevel::Warning) << QStringLiteral("WARNING");
        QTest::newRow("error") << int(LogLevel::Error) << QStringLiteral("ERROR");
    }
    void everyLevelReachesTheFile()
    {
        QFETCH(int, level);
        QFETCH(QString, label);
        switch (LogLevel(level)) {
        case LogLevel::Trace:
            logger().trace(QStringLiteral("m"));
            break;
        case LogLevel::Debug:
            logger().debug(QStringLiteral("m"));
            break;
        case LogLevel::Info:
            logger().info(QStringLiteral("m"));
            break;
        case LogLevel::Warning:
            logger().warning(QStringLiteral("m"));
            break;
        default:
            logger().error(QStringLiteral("m"));
            break;
        }
        const QStringList lines = written();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().mid(25), QStringLiteral("[%1] m").arg(label));
    }

    void labelsOfTheOtherLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        QTest::newRow("all") << int(LogLevel::All) << QStringLiteral("ALL");
        QTest::newRow("fatal") << int(LogLevel::Fatal) << QStringLiteral("FATAL");
        QTest::newRow("off") << int(LogLevel::Off) << QStringLiteral("OFF");
        QTest::newRow("unknown") << 42 << QStringLiteral("ERROR");
    }
    void labelsOfTheOtherLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, label);
        QCOMPARE(PrintToFile::label(LogLevel(level)), label);
    }

    void timeIsWrittenInUtc_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        const QTimeZone berlin("Europe/Berlin");
        QTest::newRow("winter") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 123), berlin)
                                << QStringLiteral("2024-03-05T08:07:02.123Z");
        QTest::newRow("summer") << QDateTime(QDate(2024, 7, 1), QTime(0, 30), berlin)
                                << QStringLiteral("2024-06-30T22:30:00.000Z");
        QTest::newRow("already utc") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc())
                                     << QStringLiteral("2024-12-31T23:59:59.999Z");
    }
    void timeIsWrittenInUtc()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        logger().log({LogLevel::Info, QStringLiteral("m"), time, {}, {}});
        QCOMPARE(written(), QStringList{text + QStringLiteral(" [INFO] m")});
    }

    void lineBreakKeepsOneRecordOverSeveralLines()
    {
        logger().info(QStringLiteral("before"));
        QCOMPARE(written().size(), 1);
        logger().error(QStringLiteral("first\nsecond"));
        const QStringList lines = written();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(1).endsWith(QLatin1String(" [ERROR] first")));
        QCOMPARE(lines.at(2), QStringLiteral("second"));
    }

    void firstRecordCreatesFileAndLaterOnesAppend()
    {
        QVERIFY(!QFile::exists(m_path));
        logger().info(QStringLiteral("one"));
        logger().flush();
        QVERIFY(QFile::exists(m_path));
        logger().info(QStringLiteral("two"));
        const QStringList lines = written();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(QLatin1String("one")));
        QVERIFY(lines.at(1).endsWith(QLatin1String("two")));
    }

    void recordsKeepTheirOrder()
    {
        for (int i = 0; i < 500; ++i)
            logger().info(QString::number(i));
        const QStringList lines = written();
        QCOMPARE(lines.size(), 500);
        for (int i = 0; i < 500; ++i)
            QCOMPARE(lines.at(i).section(u' ', 2), QString::number(i));
    }

    void unwritableFolderLosesTheRecordOnly()
    {
        // A file where the log folder should be: it can be neither created nor written to.
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        logger().setFilePath(blocker + QStringLiteral("/logs/morvantis_logs.log"));
        logger().error(QStringLiteral("lost"));
        logger().flush();

        logger().setFilePath(m_path);
        logger().info(QStringLiteral("kept"));
        const QStringList lines = written();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(QLatin1String("kept")));
    }

    void defaultFileLivesInTheApplicationDataFolder()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCOMPARE(LogToFile().filePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                             QStringLiteral("/morvantis_logs.log"));
        QStandardPaths::setTestModeEnabled(false);
    }
    void developerChannelIsQuietUnlessTheRulesTurnItOn_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("console");
        QTest::newRow("default") << QString() << QStringList();
        QTest::newRow("turned on") << QStringLiteral("morvantis.log.debug=true")
                                   << QStringList{QStringLiteral("Fehler beim Speichern"),
                                                  QStringLiteral("no stacktrace")};
    }
    void developerChannelIsQuietUnlessTheRulesTurnItOn()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, console);
        QLoggingCategory::setFilterRules(rules);
        g_loggerTestConsole.clear();
        const QtMessageHandler previous = qInstallMessageHandler(loggerTestCapture);
        logger().error(QStringLiteral("Fehler beim Speichern"));
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(g_loggerTestConsole, console);
        // The file is the same either way.
        const QStringList lines = written();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().mid(25), QStringLiteral("[ERROR] Fehler beim Speichern"));
    }
};

MORVANTIS_GUILESS_TEST(LoggerTest)
#include "logger_test.moc"
