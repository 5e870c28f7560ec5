// The CSV import page's holder: reading the chosen file, keeping the column assignment, the
// overwrite switch and the upload; on an in-memory repository, and once against the test backend.

#include <QTemporaryDir>
#include <QTest>

#include "../settings/fake_file_handling_repository.h"
#include "device_repository/models/device.h"
#include "features/csv_import/blocs/csv_import_bloc.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_files.h"
#include "support/test_main.h"

using namespace csv_import;

namespace {

// Reduces the attributes to their column numbers, keeping the order, so a whole assignment can be
// compared in one check; an empty entry is a property without a column.
QList<std::optional<int>> columnsOf(const QList<CsvImportAttribute> &attributes)
{
    QList<std::optional<int>> columns;
    for (const CsvImportAttribute &attribute : attributes)
        columns << attribute.dataColumn;
    return columns;
}

} // namespace

// Each case runs on a fresh holder and a fresh in-memory repository, made in init() and taken down
// in cleanup(). A case writes its CSV bytes into the temporary folder, hands the path to choose(),
// and then reads the resulting state or the upload the repository recorded. The last case builds
// its own holder on the API repository and the test backend, because the refusal it looks for
// comes from that repository's upload path.
class CsvImportBlocTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, not just one case, so files written by earlier cases are
    // still there later on.
    QTemporaryDir m_folder;
    // Shared with the holder, so a case can set progressSteps beforehand and read csvUploads
    // afterwards on the very object the holder uploads to.
    std::shared_ptr<FakeFileHandlingRepository> m_repository;
    std::unique_ptr<CsvImportBloc> m_bloc;

    // Sends the choice and turns the event loop until the file is read, whether that ends in
    // loaded or in error; the caller checks which. It waits only if the status is already loading
    // when add() returns. On a timeout QTRY_VERIFY leaves this helper alone, so the calling case
    // still runs on to its own checks.
    void choose(const QString &path)
    {
        m_bloc->add(SelectedCsvFile{path});
        QTRY_VERIFY(m_bloc->state().status != CsvImportStatus::loading);
    }

private Q_SLOTS:
    void init()
    {
        m_repository = std::make_shared<FakeFileHandlingRepository>();
        m_bloc = std::make_unique<CsvImportBloc>(CsvImportCategory::device, QStringLiteral("Gerät"),
                                                 QStringLiteral("Geräte (B2C)"), QStringLiteral("649f2d02e2ca99070c87"),
                                                 Device::csvFields(), m_repository);
    }

    // Closes the holder and lets pending events run out while it still exists, and only then
    // destroys it, so nothing queued by one case reaches the next.
    void cleanup()
    {
        m_bloc->close();
        runUntilIdle();
        m_bloc.reset();
    }

    // Properties take the file's columns by position, not by header text. Three columns fill the
    // first three of the seven properties and leave four empty. With nine columns the seven
    // properties take 0 to 6, and columns 7 and 8 (Akku and Kamera) belong to no property.
    void assignmentsFollowTheFilesColumns_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<std::optional<int>>>("columns");
        const std::optional<int> none;
        QTest::newRow("fewer columns than properties") << QByteArray("Gruppe;Hersteller;Modell\nHandy;Apple;X")
                                                       << QList<std::optional<int>>{0, 1, 2, none, none, none, none};
        QTest::newRow("more columns than properties")
            << QByteArray("a;b;c;d;e;f;Display;Akku;Kamera\n1;2;3;4;5;6;7;8;9")
            << QList<std::optional<int>>{0, 1, 2, 3, 4, 5, 6};
    }
    void assignmentsFollowTheFilesColumns()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<std::optional<int>>, columns);
        choose(writeTestFile(m_folder, QStringLiteral("geraete.csv"), content));
        QCOMPARE(m_bloc->state().status, CsvImportStatus::loaded);
        QCOMPARE(columnsOf(m_bloc->state().csvImportAttributes), columns);
    }

    // The first file has columns 0 to 7, so property 0 may move to 7 and property 1 to 2. The
    // second file has only 0 to 3: column 7 is gone and property 0 becomes empty, while property 1
    // keeps 2. Property 2 also keeps its 2, so two properties may share one column.
    void aSecondFileKeepsTheAssignmentsThatStillFit()
    {
        choose(writeTestFile(m_folder, QStringLiteral("a.csv"), "a;b;c;d;e;f;g;h\n1;2;3;4;5;6;7;8"));
        m_bloc->add(ChangeSelectedColumn{0, 7});
        m_bloc->add(ChangeSelectedColumn{1, 2});
        choose(writeTestFile(m_folder, QStringLiteral("b.csv"), "a;b;c;d\n1;2;3;4"));
        const QList<std::optional<int>> columns = columnsOf(m_bloc->state().csvImportAttributes);
        // Only the first four properties are compared; the ones behind them are left open here.
        QCOMPARE(columns.mid(0, 4), (QList<std::optional<int>>{std::nullopt, 2, 2, 3}));
    }

    // The same header and row in three byte forms. The rows differ only in their bytes, so one set
    // of expected texts serves them all.
    void spreadsheetEncodingsAndMarksReadTheSame_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("UTF-8") << QByteArray("Größe;Preis\nÄrger;12 €");
        // The three leading bytes are the UTF-8 mark. Were they kept, they would become part of
        // the first header cell, which would then no longer equal "Größe".
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBFGröße;Preis\nÄrger;12 €");
        // The literal is split after \xdf because the following "e" is a hex digit and would be
        // drawn into the escape. The bytes f6 and df are not valid UTF-8, and 80 is the euro sign
        // in Windows-1252 but a control character in Latin-1, so the price cell tells those two
        // apart.
        QTest::newRow("Windows-1252") << QByteArray("Gr\xf6\xdf"
                                                    "e;Preis\n\xc4rger;12 \x80");
    }
    // Also pins how a file is divided: the first line becomes csvColumns, and csvRows holds only
    // the lines after it.
    void spreadsheetEncodingsAndMarksReadTheSame()
    {
        QFETCH(QByteArray, content);
        choose(writeTestFile(m_folder, QStringLiteral("datei.csv"), content));
        QCOMPARE(m_bloc->state().csvColumns,
                 std::optional(QStringList{QStringLiteral("Größe"), QStringLiteral("Preis")}));
        QCOMPARE(m_bloc->state().csvRows,
                 std::optional(QList<QStringList>{{QStringLiteral("Ärger"), QStringLiteral("12 €")}}));
    }

    // Covers two failures: a file with nothing but blank lines when no file was held before, and a
    // path that does not exist after a good file. Both end in error, but only the first leaves the
    // state without a file.
    void aFileWithoutRowsIsAProcessingError()
    {
        choose(writeTestFile(m_folder, QStringLiteral("leer.csv"), " \n \n"));
        QCOMPARE(m_bloc->state().status, CsvImportStatus::error);
        // Only the beginning is compared; the text after it is left open.
        QVERIFY(m_bloc->state().message.startsWith(QStringLiteral("Fehler beim Verarbeiten der Datei ")));
        QVERIFY(!m_bloc->state().csvFile);

        const QString good = writeTestFile(m_folder, QStringLiteral("gut.csv"), "a\n1");
        choose(good);
        // filePath() only joins the folder and the name and creates nothing, so this path leads to
        // no file.
        choose(m_folder.filePath(QStringLiteral("gibt-es-nicht.csv")));
        QCOMPARE(m_bloc->state().status, CsvImportStatus::error);
        QCOMPARE(m_bloc->state().csvFile, std::optional(good)); // the earlier file stays
    }

    // Follows one upload from the page's choices to what the repository receives, including the
    // progress texts shown on the way.
    void theUploadGetsKindColumnsRowsAndTheSwitch()
    {
        choose(writeTestFile(m_folder, QStringLiteral("geraete.csv"),
                             "Gruppe;Hersteller;Modell\nHandy;Apple;X\nTablet;Acme;T1"));
        m_bloc->add(ChangeSelectedColumn{2, std::nullopt});
        m_bloc->add(SetWipe{true});
        // Set before the upload starts, since the repository reports these steps while it runs.
        m_repository->progressSteps = {QStringLiteral("Gerät 1 von 2 wird abgeglichen")};
        // Starts recording only after the file, the column and the switch are set, so that
        // states[0] is the first state of the upload itself.
        StateRecorder<CsvImportBloc> recorder(*m_bloc);
        m_bloc->add(UploadCsvFile{});
        QTRY_COMPARE(m_bloc->state().status, CsvImportStatus::success);
        QCOMPARE(recorder.states[0].message,
                 QStringLiteral("CSV-Datei wird hochgeladen\n(Dies kann einige Minuten benötigen)"));
        // The repository's progress text replaces the first line of the message, while the note
        // about the duration stays below it.
        QCOMPARE(recorder.states[1].message,
                 QStringLiteral("Gerät 1 von 2 wird abgeglichen\n(Dies kann einige Minuten benötigen)"));
        const FakeFileHandlingRepository::CsvUpload upload = m_repository->csvUploads.first();
        QCOMPARE(upload.kind, QStringLiteral("device"));
        QVERIFY(upload.wipe);
        // The header is handed over apart from the rows: the file's three lines arrive as three
        // header cells and two rows.
        QCOMPARE(upload.header.size(), 3);
        QCOMPARE(upload.rows.size(), 2);
        // A property whose column was cleared is still sent, with an empty column, rather than
        // dropped from the list.
        QCOMPARE(upload.attributes[2].dataColumn, std::optional<int>());
    }

    // A required property without a column fails in the upload, which names it; nothing is sent.
    void aRequiredPropertyWithoutColumnFailsNamingIt()
    {
        // Declared before the holder so that it is destroyed after it and outlives the repository
        // built on env.api().
        ApiTestEnvironment env;
        env.signIn();
        CsvImportBloc bloc(CsvImportCategory::storage, QStringLiteral("Lagerfach"), QStringLiteral("Lagerfächer"),
                           QString(), storageColumnsBeyondTheFile(),
                           std::make_shared<ApiFileHandlingRepository>(env.api()));
        bloc.add(SelectedCsvFile{writeTestFile(m_folder, QStringLiteral("faecher.csv"), "Index;Name\n1;A")});
        // The file loads although a required property has no column; the requirement is checked
        // only once the upload is asked for.
        QTRY_COMPARE(bloc.state().status, CsvImportStatus::loaded);
        bloc.add(UploadCsvFile{});
        QTRY_COMPARE(bloc.state().status, CsvImportStatus::error);
        QCOMPARE(bloc.state().message,
                 QStringLiteral("Fehler beim Importieren der Datei (Dem Pflichtfeld \"Erlaubte Gruppen\" wurde keine "
                                "Spalte zugeordnet.)"));
        QCOMPARE(env.backend().requestCount("POST", QStringLiteral("/backup")), 0);
        // cleanup() closes only m_bloc, so this local holder has to be closed here.
        bloc.close();
    }

private:
    // Two required properties for a file with columns 0 and 1. Index points at 0 and stays
    // assigned; the groups point at 3, lose that column when the file is read, and so become the
    // property the error names.
    static QList<CsvImportAttribute> storageColumnsBeyondTheFile()
    {
        QList<CsvImportAttribute> fields;
        CsvImportAttribute index;
        index.label = QStringLiteral("Index");
        index.key = QStringLiteral("storage_index");
        index.required = true;
        index.type = CsvImportAttributeType::integer;
        index.dataColumn = 0;
        CsvImportAttribute groups;
        groups.label = QStringLiteral("Erlaubte Gruppen");
        groups.key = QStringLiteral("allowed_categories");
        groups.required = true;
        groups.type = CsvImportAttributeType::kommaList;
        groups.dataColumn = 3; // beyond the file's two columns
        return {index, groups};
    }
};

MORVANTIS_GUILESS_TEST(CsvImportBlocTest)
#include "csv_import_bloc_test.moc"
