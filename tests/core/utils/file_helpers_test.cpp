#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/utils/file_helpers.h"
#include "wait_for_task.h"

namespace {

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class FileHelpersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_downloads;
    QString m_temporary;

private Q_SLOTS:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_downloads = m_root->filePath(QStringLiteral("Downloads"));
        m_temporary = m_root->filePath(QStringLiteral("tmp"));
        setDownloadsFolderOverride(m_downloads);
        setTemporaryFolderOverride(m_temporary);
    }

    void cleanup() {
        setDownloadsFolderOverride(std::nullopt);
        setTemporaryFolderOverride(std::nullopt);
    }

    void safeFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain name kept") << QStringLiteral("Rechnung 12.pdf") << QStringLiteral(".pdf")
                                         << QStringLiteral("Rechnung 12.pdf");
        QTest::newRow("parent folders dropped")
            << QStringLiteral("../../x.pdf") << QString() << QStringLiteral("x.pdf");
        QTest::newRow("backslash folders dropped")
            << QStringLiteral("..\\..\\Windows\\x.pdf") << QString() << QStringLiteral("x.pdf");
        QTest::newRow("drive colon replaced") << QStringLiteral("a:b.pdf") << QString() << QStringLiteral("a_b.pdf");
        QTest::newRow("quotes and wildcards replaced")
            << QStringLiteral("\"a\"<b>|c?*'.pdf") << QString() << QStringLiteral("_a__b__c___.pdf");
        QTest::newRow("control characters dropped")
            << QStringLiteral("a\r\nb\t.csv") << QString() << QStringLiteral("ab.csv");
        QTest::newRow("extension forced")
            << QStringLiteral("report.exe") << QStringLiteral(".pdf") << QStringLiteral("report.exe.pdf");
        QTest::newRow("extension in other case kept")
            << QStringLiteral("A.PDF") << QStringLiteral(".pdf") << QStringLiteral("A.PDF");
        QTest::newRow("only dots") << QStringLiteral("..") << QStringLiteral(".pdf") << QStringLiteral("datei.pdf");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("datei");
        QTest::newRow("trailing dots and blanks")
            << QStringLiteral("a.pdf. . ") << QString() << QStringLiteral("a.pdf");
        QTest::newRow("hidden file made visible") << QStringLiteral(".bashrc") << QString() << QStringLiteral("bashrc");
        QTest::newRow("device name") << QStringLiteral("con.pdf") << QString() << QStringLiteral("_con.pdf");
        QTest::newRow("umlauts kept") << QStringLiteral("Aufträge_2024.csv") << QStringLiteral(".csv")
                                      << QStringLiteral("Aufträge_2024.csv");
    }
    void safeFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(safeFileName(name, extension), expected);
    }

    void longNamesKeepTheirExtension() {
        const QString name = safeFileName(QString(400, u'x') + QStringLiteral(".pdf"));
        QCOMPARE(name.size(), 200);
        QVERIFY(name.endsWith(QLatin1String("x.pdf")));
        QCOMPARE(safeFileName(QString(400, u'y'), QStringLiteral(".csv")).right(5), QStringLiteral("y.csv"));
    }

    void saveDocumentWritesIntoTheChosenFolder_data() {
        QTest::addColumn<bool>("toDownloads");
        QTest::newRow("downloads") << true;
        QTest::newRow("temporary") << false;
    }
    void saveDocumentWritesIntoTheChosenFolder() {
        QFETCH(bool, toDownloads);
        const QString path = waitForTask(saveDocument("%PDF-1.4 one", QStringLiteral("a.pdf"), toDownloads));
        QCOMPARE(path, QDir(toDownloads ? m_downloads : m_temporary).filePath(QStringLiteral("a.pdf")));
        QCOMPARE(readAll(path), QByteArray("%PDF-1.4 one"));

        // A second save under the same name replaces the first file.
        waitForTask(saveDocument("%PDF-1.4 two", QStringLiteral("a.pdf"), toDownloads));
        QCOMPARE(readAll(path), QByteArray("%PDF-1.4 two"));
    }

    void serverNamesStayInsideTheTargetFolder_data() {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("parent folders") << QStringLiteral("../../x.pdf") << QStringLiteral("x.pdf");
        QTest::newRow("drive letter") << QStringLiteral("a:b.pdf") << QStringLiteral("a_b.pdf");
        QTest::newRow("absolute path") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
    }
    void serverNamesStayInsideTheTargetFolder() {
        QFETCH(QString, serverName);
        QFETCH(QString, savedName);
        const QString path = waitForTask(saveDocument("bytes", serverName, false));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_temporary).absoluteFilePath());
        QCOMPARE(QFileInfo(path).fileName(), savedName);
        QCOMPARE(QDir(m_root->path()).entryList(QDir::Files), QStringList());
    }

    void saveDocumentWithoutDownloadsFails() {
        setDownloadsFolderOverride(QString());
        QVERIFY_THROWS_EXCEPTION(FileError, waitForTask(saveDocument("x", QStringLiteral("a.pdf"), true)));
        // The temporary folder does not need Downloads.
        QVERIFY(QFile::exists(waitForTask(saveDocument("x", QStringLiteral("a.pdf"), false))));
    }

    void saveBytesFallsBackToTheTemporaryFolder() {
        QCOMPARE(waitForTask(saveBytesToFile("a;b", QStringLiteral("e.csv"))),
                 QDir(m_downloads).filePath(QStringLiteral("e.csv")));
        setDownloadsFolderOverride(QString());
        const QString path = waitForTask(saveBytesToFile("a;b", QStringLiteral("e.csv")));
        QCOMPARE(path, QDir(m_temporary).filePath(QStringLiteral("e.csv")));
        QCOMPARE(readAll(path), QByteArray("a;b"));
    }

    void unwritableFolderIsAnError() {
        // A file where the folder should be: the folder can neither be created nor written to.
        QFile blocker(m_root->filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setTemporaryFolderOverride(blocker.fileName());
        QVERIFY_THROWS_EXCEPTION(FileError, waitForTask(saveDocument("x", QStringLiteral("a.pdf"), false)));
    }
};

QTEST_GUILESS_MAIN(FileHelpersTest)
#include "file_helpers_test.moc"
