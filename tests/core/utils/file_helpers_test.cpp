#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "core/local_cache.h"
#include "core/utils/file_helpers.h"
#include "core/utils/read_picked_file.h"
#include "support/fakes/recording_file_opener.h"
#include "wait_for_task.h"

namespace {

QByteArray readAll(const QString &path)
{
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
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_downloads = m_root->filePath(QStringLiteral("Downloads"));
        m_temporary = m_root->filePath(QStringLiteral("tmp"));
        setDownloadsFolderOverride(m_downloads);
        setTemporaryFolderOverride(m_temporary);
    }

    void cleanup()
    {
        setDownloadsFolderOverride(std::nullopt);
        setTemporaryFolderOverride(std::nullopt);
    }

    void safeFileNames_data()
    {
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
    void safeFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(safeFileName(name, extension), expected);
    }

    void longNamesKeepTheirExtension()
    {
        const QString name = safeFileName(QString(400, u'x') + QStringLiteral(".pdf"));
        QCOMPARE(name.size(), 200);
        QVERIFY(name.endsWith(QLatin1String("x.pdf")));
        QCOMPARE(safeFileName(QString(400, u'y'), QStringLiteral(".csv")).right(5), QStringLiteral("y.csv"));
    }

    // A name cut to 200 UTF-16 units keeps whole characters: an emoji across the cut goes entirely.
    void longNamesAreCutBetweenCharacters_data()
    {
        QTest::addColumn<int>("prefix"); // plain characters before the emojis
        QTest::addColumn<int>("length");
        // 196 units are left before ".pdf": the emoji at 195/196 is cut whole, one at 194/195 kept.
        QTest::newRow("pair across the cut") << 195 << 195 + 4;
        QTest::newRow("pair just inside") << 194 << 200;
    }
    void longNamesAreCutBetweenCharacters()
    {
        QFETCH(int, prefix);
        QFETCH(int, length);
        QString emojis;
        for (int i = 0; i < 100; ++i)
            emojis += QString::fromUcs4(U"\U0001F600");
        const QString name = safeFileName(QString(prefix, u'a') + emojis, QStringLiteral(".pdf"));
        QCOMPARE(name.size(), length);
        QVERIFY(name.endsWith(QLatin1String(".pdf")));
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name.at(i).isHighSurrogate())
                QVERIFY2(i + 1 < name.size() && name.at(i + 1).isLowSurrogate(), "high surrogate without its pair");
            if (name.at(i).isLowSurrogate())
                QVERIFY2(i > 0 && name.at(i - 1).isHighSurrogate(), "low surrogate without its pair");
        }
    }

    void saveDocumentIntoDownloadsReplacesTheFile()
    {
        const QString path = waitForTask(saveDocument("%PDF-1.4 one", QStringLiteral("a.pdf"), true));
        QCOMPARE(path, QDir(m_downloads).filePath(QStringLiteral("a.pdf")));
        QCOMPARE(readAll(path), QByteArray("%PDF-1.4 one"));

        // A second save under the same name replaces the first file.
        waitForTask(saveDocument("%PDF-1.4 two", QStringLiteral("a.pdf"), true));
        QCOMPARE(readAll(path), QByteArray("%PDF-1.4 two"));
    }

    // Each temporary document gets a new owner-only folder of its own and keeps its sensible name.
    void temporaryDocumentsGetPrivateFoldersOfTheirOwn()
    {
        const QString first = waitForTask(saveDocument("%PDF-1.4 one", QStringLiteral("labels.pdf"), false));
        const QString second = waitForTask(saveDocument("%PDF-1.4 two", QStringLiteral("labels.pdf"), false));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("labels.pdf"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("labels.pdf"));
        QVERIFY(first != second);
        QCOMPARE(readAll(first), QByteArray("%PDF-1.4 one"));
        QCOMPARE(readAll(second), QByteArray("%PDF-1.4 two"));

        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const auto anyone = ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &folder :
             {m_temporary, openedDocumentsFolder(), QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath()})
            QCOMPARE(QFileInfo(folder).permissions() & anyone, ownerOnly);
        QCOMPARE(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(),
                 QFileInfo(openedDocumentsFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(openedDocumentsFolder()).absolutePath(), QFileInfo(m_temporary).absoluteFilePath());
    }

    // A shared folder lets another user plant a link under the name a document will have, or the folder
    // itself as a link: the document is never written through it.
    void plantedLinksAreNeverFollowed()
    {
        const QString victim = m_root->filePath(QStringLiteral("victim"));
        QFile target(victim);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("untouched");
        target.close();
        QVERIFY(QDir().mkpath(m_temporary));
        QVERIFY(QFile::link(victim, QDir(m_temporary).filePath(QStringLiteral("labels.pdf"))));

        const QString path = waitForTask(saveDocument("%PDF-1.4 label", QStringLiteral("labels.pdf"), false));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAll(path), QByteArray("%PDF-1.4 label"));
        QCOMPARE(readAll(victim), QByteArray("untouched"));

        const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString linkedFolder = m_root->filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(elsewhere, linkedFolder));
        setTemporaryFolderOverride(linkedFolder);
        QVERIFY_THROWS_EXCEPTION(FileError, waitForTask(saveDocument("x", QStringLiteral("a.pdf"), false)));
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void serverNamesStayInsideTheTargetFolder_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("parent folders") << QStringLiteral("../../x.pdf") << QStringLiteral("x.pdf");
        QTest::newRow("drive letter") << QStringLiteral("a:b.pdf") << QStringLiteral("a_b.pdf");
        QTest::newRow("absolute path") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
    }
    void serverNamesStayInsideTheTargetFolder()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, savedName);
        const QString path = waitForTask(saveDocument("bytes", serverName, false));
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(),
                 QFileInfo(openedDocumentsFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(path).fileName(), savedName);
        QCOMPARE(QDir(m_root->path()).entryList(QDir::Files), QStringList());
    }

    void saveDocumentWithoutDownloadsFails()
    {
        setDownloadsFolderOverride(QString());
        QVERIFY_THROWS_EXCEPTION(FileError, waitForTask(saveDocument("x", QStringLiteral("a.pdf"), true)));
        // The temporary folder does not need Downloads.
        QVERIFY(QFile::exists(waitForTask(saveDocument("x", QStringLiteral("a.pdf"), false))));
    }

    void saveBytesFallsBackToTheTemporaryFolder()
    {
        QCOMPARE(waitForTask(saveBytesToFile("a;b", QStringLiteral("e.csv"))),
                 QDir(m_downloads).filePath(QStringLiteral("e.csv")));
        setDownloadsFolderOverride(QString());
        const QString path = waitForTask(saveBytesToFile("a;b", QStringLiteral("e.csv")));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("e.csv"));
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QFileInfo(m_temporary).absoluteFilePath());
        QCOMPARE(readAll(path), QByteArray("a;b"));
    }

    void unwritableFolderIsAnError()
    {
        // A file where the folder should be: the folder can neither be created nor written to.
        QFile blocker(m_root->filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setTemporaryFolderOverride(blocker.fileName());
        QVERIFY_THROWS_EXCEPTION(FileError, waitForTask(saveDocument("x", QStringLiteral("a.pdf"), false)));
    }

    void csvQuotesOnlyWhatNeedsIt_data()
    {
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain values bare")
            << QVariantList{QStringLiteral("Auftrag"), 12, 12.5, true} << QStringLiteral("Auftrag;12;12.5;true");
        QTest::newRow("semicolon") << QVariantList{QStringLiteral("a;b"), QStringLiteral("c")}
                                   << QStringLiteral("\"a;b\";c");
        QTest::newRow("inner quotes doubled")
            << QVariantList{QStringLiteral("Display \"neu\"")} << QStringLiteral("\"Display \"\"neu\"\"\"");
        QTest::newRow("line feed") << QVariantList{QStringLiteral("a\nb")} << QStringLiteral("\"a\nb\"");
        QTest::newRow("carriage return") << QVariantList{QStringLiteral("a\rb")} << QStringLiteral("\"a\rb\"");
        QTest::newRow("comma and blank stay bare")
            << QVariantList{QStringLiteral("1,5 €"), QStringLiteral(" x ")} << QStringLiteral("1,5 €; x ");
        QTest::newRow("absent value") << QVariantList{QVariant(), QString()} << QStringLiteral("null;");
        QTest::newRow("no values") << QVariantList{} << QString();
    }
    void csvQuotesOnlyWhatNeedsIt()
    {
        QFETCH(QVariantList, row);
        QFETCH(QString, line);
        QCOMPARE(csvContent({row}), line);
    }

    void csvRowsJoinedWithoutTrailingLineEnd()
    {
        const QList<QVariantList> rows{{QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("c")}};
        QCOMPARE(csvContent(rows), QStringLiteral("a;b\r\n\r\nc"));
        QCOMPARE(csvContent({}), QString());
    }

    void csvFileNames_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("name");
        QTest::newRow("no leading zeros")
            << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)) << QStringLiteral("Test_2024_3_5_9__7__2.csv");
        QTest::newRow("two digits") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))
                                    << QStringLiteral("Test_2024_12_31_23__59__59.csv");
        QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0))
                                  << QStringLiteral("Test_2025_1_1_0__0__0.csv");
    }
    void csvFileNames()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, name);
        QCOMPARE(csvFileName(QStringLiteral("Test"), time), name);
    }

    void csvExportIsSavedAndOffered()
    {
        RecordingFileOpener opener;
        const QList<QVariantList> rows{{QStringLiteral("Nr"), QStringLiteral("Gerät")}, {1, QStringLiteral("Größe;L")}};
        const QString path = waitForTask(saveCsvFile(QStringLiteral("Aufträge"), rows, &opener));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_downloads).absoluteFilePath());
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Aufträge_")));
        QVERIFY(path.endsWith(QLatin1String(".csv")));
        QCOMPARE(readAll(path), QStringLiteral("Nr;Gerät\r\n1;\"Größe;L\"").toUtf8());
        QCOMPARE(opener.shared, QStringList{path});
        QVERIFY(opener.opened.isEmpty());
    }

    void csvExportOfAClosedScreenIsOnlySaved()
    {
        const QString path = waitForTask(saveCsvFile(QStringLiteral("Leihgeräte"), {{1}}, nullptr));
        QCOMPARE(readAll(path), QByteArray("1"));
    }

    void csvExportNeedsDownloads()
    {
        setDownloadsFolderOverride(QString());
        RecordingFileOpener opener;
        QVERIFY_THROWS_EXCEPTION(FileError, waitForTask(saveCsvFile(QStringLiteral("Produkte"), {{1}}, &opener)));
        QVERIFY(opener.shared.isEmpty());
    }

    void opensOnlyDocumentsOfTheirKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opened");
        QTest::newRow("pdf") << QStringLiteral("a.pdf") << QByteArray("%PDF-1.7\n...") << true;
        QTest::newRow("pdf in capitals") << QStringLiteral("A.PDF") << QByteArray("%PDF-1.4") << true;
        QTest::newRow("error page saved as pdf") << QStringLiteral("a.pdf") << QByteArray("<html>Not found") << false;
        QTest::newRow("empty pdf") << QStringLiteral("a.pdf") << QByteArray() << false;
        QTest::newRow("csv") << QStringLiteral("a.csv") << QByteArray("a;b\r\n1;2") << true;
        QTest::newRow("binary as csv") << QStringLiteral("a.csv") << QByteArray("MZ\0\0", 4) << false;
        QTest::newRow("program") << QStringLiteral("a.exe") << QByteArray("%PDF") << false;
        QTest::newRow("no extension") << QStringLiteral("a") << QByteArray("%PDF") << false;
    }
    void opensOnlyDocumentsOfTheirKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opened);
        const QString path = waitForTask(saveDocument(bytes, name, false));
        RecordingFileOpener opener;
        if (opened) {
            openFile(path, opener);
            QCOMPARE(opener.opened, QStringList{path});
        } else {
            QVERIFY_THROWS_EXCEPTION(FileError, openFile(path, opener));
            QVERIFY(opener.opened.isEmpty());
        }
    }

    // A desktop that cannot open a document: the worker is told where it lies, and a document written
    // only to be opened becomes the worker's, so neither the program's end nor the sweep removes it. A
    // file saved for the user stays where it was saved.
    void aDocumentTheDesktopDoesNotOpenIsKept_data()
    {
        QTest::addColumn<bool>("toOpen");
        QTest::newRow("written to be opened") << true;
        QTest::newRow("saved for the user") << false;
    }
    void aDocumentTheDesktopDoesNotOpenIsKept()
    {
        QFETCH(bool, toOpen);
        const QByteArray pdf("%PDF-1.4 Rechnung");
        const QString path = toOpen ? waitForTask(saveDocument(pdf, QStringLiteral("Rechnung 7.pdf"), false))
                                    : waitForTask(saveBytesToFile(pdf, QStringLiteral("Rechnung 7.pdf")));
        RecordingFileOpener desktop;
        desktop.refuseOpening = true;
        QString kept;
        try {
            openFile(path, desktop);
            QFAIL("a refused opening went unreported");
        } catch (const DocumentNotOpenedError &error) {
            kept = error.path();
            QCOMPARE(error.shown(),
                     QStringLiteral("Die Datei konnte nicht geöffnet werden. Sie ist gespeichert unter ") +
                         QDir::toNativeSeparators(kept));
        }
        QCOMPARE(desktop.opened, QStringList{path});
        QCOMPARE(QFileInfo(kept).fileName(), QStringLiteral("Rechnung 7.pdf"));
        QCOMPARE(readAll(kept), pdf);
        if (toOpen) {
            QVERIFY(!QFileInfo::exists(path));
            QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
            QCOMPARE(QFileInfo(QFileInfo(kept).absolutePath()).absolutePath(),
                     QFileInfo(m_temporary).absoluteFilePath());
        } else {
            QCOMPARE(kept, path);
        }
        removeOwnTemporaryDocuments();
        removeTemporaryDocumentsBefore(QDateTime::currentDateTime().addDays(2));
        QCOMPARE(readAll(kept), pdf);
    }

    // A step that fetched and opened a document shows a failed opening by its own sentence, any other
    // failure after the step's words.
    void aDocumentStepShowsWhatFailed()
    {
        const DocumentNotOpenedError notOpened(QStringLiteral("/tmp/x/a.pdf"));
        QCOMPARE(documentFailureText(QStringLiteral("Fehler beim Erstellen der PDF"), notOpened, QStringLiteral("x")),
                 notOpened.shown());
        const FileError refused("refusing to open a.exe");
        QCOMPARE(documentFailureText(QStringLiteral("Fehler beim Erstellen der PDF"), refused,
                                     QStringLiteral("refusing to open a.exe")),
                 QStringLiteral("Fehler beim Erstellen der PDF (refusing to open a.exe)"));
    }

    // The sweep removes what the program wrote to open once it is older than the cut-off, and nothing
    // else of the folder: files saved for the user, however old, stay.
    void theSweepRemovesOnlyOldOpenedDocuments()
    {
        setDownloadsFolderOverride(QString());
        const QString opened = waitForTask(saveDocument("%PDF-1.4", QStringLiteral("a.pdf"), false));
        const QString saved = waitForTask(saveBytesToFile("a;b", QStringLiteral("export.csv")));
        const QString typedByHand = QDir(m_temporary).filePath(QStringLiteral("notiz.txt"));
        QFile note(typedByHand);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("x");
        note.close();

        removeTemporaryDocumentsBefore(QDateTime::currentDateTime().addSecs(-3600));
        QVERIFY(QFileInfo::exists(opened));

        removeTemporaryDocumentsBefore(QDateTime::currentDateTime().addDays(2));
        QVERIFY(!QFileInfo::exists(opened));
        QVERIFY(!QFileInfo::exists(QFileInfo(opened).absolutePath()));
        QCOMPARE(readAll(saved), QByteArray("a;b"));
        QCOMPARE(readAll(typedByHand), QByteArray("x"));
        QVERIFY(QFileInfo(openedDocumentsFolder()).isDir());
    }

    // The folder of opened documents replaced by a link: the sweep never follows it.
    void theSweepNeverFollowsALink()
    {
        const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/old")));
        QVERIFY(QDir().mkpath(m_temporary));
        QVERIFY(QFile::link(elsewhere, openedDocumentsFolder()));
        removeTemporaryDocumentsBefore(QDateTime::currentDateTime().addDays(2));
        QVERIFY(QFileInfo(elsewhere + QStringLiteral("/old")).isDir());
        QVERIFY_THROWS_EXCEPTION(FileError, waitForTask(saveDocument("%PDF", QStringLiteral("a.pdf"), false)));
    }

    void missingFileIsNotOpened()
    {
        RecordingFileOpener opener;
        QVERIFY_THROWS_EXCEPTION(FileError, openFile(m_root->filePath(QStringLiteral("gone.pdf")), opener));
        QVERIFY(opener.opened.isEmpty());
    }

    // A picked file comes in whole, past any read buffer and through NUL bytes; one that cannot be
    // opened fails with the text the editors show.
    void pickedFilesAreReadWhole()
    {
        QByteArray content(70000, 'x');
        content[10] = '\0';
        const QString path = m_root->filePath(QStringLiteral("letterhead.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QCOMPARE(waitForTask(readPickedFile(path)), content);

        try {
            waitForTask(readPickedFile(m_root->filePath(QStringLiteral("gone.pdf"))));
            QFAIL("a missing file was read");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Die Datei konnte nicht gelesen werden"));
        }
    }

    void decodeBase64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("bare") << QStringLiteral("JVBERi0xLjQ=") << QByteArray("%PDF-1.4");
        QTest::newRow("data url") << QStringLiteral("data:application/pdf;base64,JVBERi0xLjQ=")
                                  << QByteArray("%PDF-1.4");
        QTest::newRow("same header other data")
            << QStringLiteral("data:application/pdf;base64,JVBERi0xLjc=") << QByteArray("%PDF-1.7");
        QTest::newRow("fewer than ten characters") << QStringLiteral("QQ==") << QByteArray("A");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void decodeBase64()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        cache() = {};
        QCOMPARE(::decodeBase64(text), bytes);
        QCOMPARE(cache().value(text), QVariant(bytes));
        // The second call is answered from the memo.
        QCOMPARE(::decodeBase64(text), bytes);
        cache() = {};
    }

    void malformedBase64IsAnError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("stray characters") << QStringLiteral("JVBE*i0x");
        QTest::newRow("data url with broken payload") << QStringLiteral("data:image/png;base64,%%%");
        QTest::newRow("non latin") << QStringLiteral("QQ€=");
    }
    void malformedBase64IsAnError()
    {
        QFETCH(QString, text);
        cache() = {};
        QVERIFY_THROWS_EXCEPTION(FileError, ::decodeBase64(text));
        QVERIFY(cache().isEmpty());
    }

    void decodingNeverReplacesAPreference()
    {
        cache() = {{CacheKey::sortDate, 2}};
        QCOMPARE(::decodeBase64(QStringLiteral("sortDate")), QByteArray::fromBase64("sortDate"));
        QCOMPARE(cache().value(CacheKey::sortDate), QVariant(2));
        cache() = {};
    }

    void historyPicturesAreNamedAfterTheJob_data()
    {
        QTest::addColumn<QString>("jobNumber");
        QTest::addColumn<QString>("serialNumber");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("job without serial number") << QStringLiteral("1042") << QString()
                                                   << QStringList{QStringLiteral("historie_1042_ungesichert_0.png"),
                                                                  QStringLiteral("historie_1042_ungesichert_1.png")};
        QTest::newRow("no job") << QString() << QString()
                                << QStringList{QStringLiteral("historie_ungesichert_ungesichert_0.png"),
                                               QStringLiteral("historie_ungesichert_ungesichert_1.png")};
        QTest::newRow("serial number with a slash")
            << QStringLiteral("1042") << QStringLiteral("SN/7:x")
            << QStringList{QStringLiteral("historie_1042_SN_7_x_0.png"), QStringLiteral("historie_1042_SN_7_x_1.png")};
    }
    void historyPicturesAreNamedAfterTheJob()
    {
        QFETCH(QString, jobNumber);
        QFETCH(QString, serialNumber);
        QFETCH(QStringList, files);
        waitForTask(saveLocalImage(jobNumber, serialNumber, {QByteArray("first"), QByteArray("%PDF second")}));
        QCOMPARE(QDir(m_downloads).entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(readAll(QDir(m_downloads).filePath(files.at(1))), QByteArray("%PDF second"));
    }

    void noHistoryPicturesWriteNothing()
    {
        setDownloadsFolderOverride(QString());
        waitForTask(saveLocalImage(QStringLiteral("1"), QStringLiteral("2"), {}));
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 waitForTask(saveLocalImage(QStringLiteral("1"), QStringLiteral("2"), {"x"})));
    }
};

// Downloads against a server of our own on 127.0.0.1.
class UrlDownloadTest : public QObject {
    Q_OBJECT

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    int m_requests = 0;

    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route(QStringLiteral("/image.png"), [this] {
            ++m_requests;
            return QHttpServerResponse("image/png", QByteArray("\x89PNG\r\n\0\xff", 8));
        });
        m_server.route(QStringLiteral("/missing"), [this] {
            ++m_requests;
            return QHttpServerResponse("text/html", "<html>Not found</html>",
                                       QHttpServerResponse::StatusCode::NotFound);
        });
        m_server.route(QStringLiteral("/broken"), [this] {
            ++m_requests;
            return QHttpServerResponse("text/plain", "oops", QHttpServerResponse::StatusCode::InternalServerError);
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void bodyOfASuccessfulAnswer()
    {
        QCOMPARE(waitForTask(urlDownloadBinary(url(QStringLiteral("/image.png?sig=1")))),
                 QByteArray("\x89PNG\r\n\0\xff", 8));
    }

    void errorStatusIsAnError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << QStringLiteral("/missing") << 404;
        QTest::newRow("server error") << QStringLiteral("/broken") << 500;
    }
    void errorStatusIsAnError()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        try {
            waitForTask(urlDownloadBinary(url(path + QStringLiteral("?X-Signature=geheim"))));
            QFAIL("an error page was taken for the file");
        } catch (const DownloadError &error) {
            QCOMPARE(error.statusCode(), status);
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(!text.contains(QLatin1String("geheim")), error.what());
            QVERIFY2(text.contains(path), error.what());
        }
    }

    void transportFailureIsAnError()
    {
        // A port that was free a moment ago: nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        try {
            waitForTask(urlDownloadBinary(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));
            QFAIL("a refused connection gave bytes");
        } catch (const DownloadError &error) {
            QCOMPARE(error.statusCode(), 0);
        }
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("resource") << QStringLiteral("qrc:/assets/logo.png");
        QTest::newRow("no scheme") << QStringLiteral("image.png");
        QTest::newRow("empty") << QString();
    }
    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);
        const int before = m_requests;
        QVERIFY_THROWS_EXCEPTION(DownloadError, waitForTask(urlDownloadBinary(address)));
        QCOMPARE(m_requests, before);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FileHelpersTest files;
    UrlDownloadTest downloads;
    return QTest::qExec(&files, argc, argv) | QTest::qExec(&downloads, argc, argv);
}
#include "file_helpers_test.moc"
