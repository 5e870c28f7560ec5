// The backup page's holder: making a backup, reading a chosen file, restoring it; on an in-memory
// repository, and once end to end against the test backend.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "fake_file_handling_repository.h"
#include "features/settings/blocs/backup_bloc.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_files.h"
#include "support/test_main.h"

using namespace settings;

class BackupBlocTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::shared_ptr<FakeFileHandlingRepository> m_repository;
    std::unique_ptr<BackupBloc> m_bloc;

private Q_SLOTS:
    void init()
    {
        m_repository = std::make_shared<FakeFileHandlingRepository>();
        m_bloc = std::make_unique<BackupBloc>(m_repository);
    }

    void cleanup()
    {
        m_bloc->close();
        runUntilIdle();
        m_bloc.reset();
    }

    void makingABackupPassesThroughLoading()
    {
        m_bloc->add(SelectBackupType{BackupType::createBackup});
        StateRecorder<BackupBloc> recorder(*m_bloc);
        m_bloc->add(CreateBackup{});
        QTRY_COMPARE(m_bloc->state().status, BackupStatus::success);
        QCOMPARE(recorder.states.size(), 2);
        QCOMPARE(recorder.states[0].status, BackupStatus::loading);
        QVERIFY(!recorder.states[0].message.isEmpty());
        QCOMPARE(recorder.states[1].message, QString());
        QCOMPARE(m_bloc->state().backupType, std::optional(BackupType::createBackup));
    }

    void aFailedBackupNamesTheError()
    {
        m_repository->script.failWith(QStringLiteral("downloadBackup"), ForbiddenError(QStringLiteral("nur Admins")));
        m_bloc->add(CreateBackup{});
        QTRY_COMPARE(m_bloc->state().status, BackupStatus::error);
        QCOMPARE(m_bloc->state().message,
                 QStringLiteral("Fehler beim erstellen des Backups (Ihnen fehlt die Berechtigung dafür: nur Admins)"));
    }

    void aChosenFileMustHoldAJsonObject_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::newRow("object") << QByteArray("{ \"Customer\": [ {\"customer_number\": \"K1\"} ] }\n") << true;
        QTest::newRow("array") << QByteArray("[1, 2]") << false;
        QTest::newRow("plain value") << QByteArray("null") << false;
        QTest::newRow("no JSON") << QByteArray("Kundenliste") << false;
    }
    void aChosenFileMustHoldAJsonObject()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        const QString path = writeTestFile(m_folder, QStringLiteral("sicherung.rep"), content);
        m_bloc->add(SelectedFile{path});
        QTRY_VERIFY(m_bloc->state().status != BackupStatus::loading);
        QCOMPARE(m_bloc->state().file, std::optional(path));
        if (readable) {
            QCOMPARE(m_bloc->state().status, BackupStatus::loaded);
            QCOMPARE(m_bloc->state().rawData, std::optional(QByteArray(R"({"Customer":[{"customer_number":"K1"}]})")));
        } else {
            QCOMPARE(m_bloc->state().status, BackupStatus::error);
            QVERIFY(m_bloc->state().message.startsWith(QStringLiteral("Fehler beim Lesen der Datei (")));
            QVERIFY(!m_bloc->state().rawData);
        }
    }

    void aFailedReadDropsTheDataOfAnEarlierFile()
    {
        m_bloc->add(SelectedFile{writeTestFile(m_folder, QStringLiteral("gut.rep"), "{\"a\":1}")});
        QTRY_VERIFY(m_bloc->state().rawData.has_value());
        m_bloc->add(SelectedFile{m_folder.filePath(QStringLiteral("fehlt.rep"))});
        QTRY_COMPARE(m_bloc->state().status, BackupStatus::error);
        QVERIFY(!m_bloc->state().rawData);
    }

    void aRestoreReplacesAndKeepsTheDataWhenItFails()
    {
        m_bloc->add(SelectedFile{writeTestFile(m_folder, QStringLiteral("gut.rep"), "{\"a\": 1}")});
        QTRY_VERIFY(m_bloc->state().rawData.has_value());
        m_repository->script.failWith(QStringLiteral("uploadBackup"), UnknownError(502, QStringLiteral("Gateway")));
        StateRecorder<BackupBloc> recorder(*m_bloc);
        m_bloc->add(LoadBackup{});
        QTRY_COMPARE(m_bloc->state().status, BackupStatus::error);
        QCOMPARE(
            recorder.states.first().message,
            QStringLiteral("Backup wird hochgeladen\nVerlassen Sie dieses Fenster nicht\n(Dies kann einige Minuten "
                           "benötigen)"));
        QCOMPARE(
            m_bloc->state().message,
            QStringLiteral("Fehler beim Hochladen des Backups (Der Server meldet einen Fehler (Status 502): Gateway)"));
        QVERIFY(m_bloc->state().rawData.has_value());

        m_repository->script.succeed(QStringLiteral("uploadBackup"));
        m_bloc->add(LoadBackup{});
        QTRY_COMPARE(m_bloc->state().status, BackupStatus::success);
        QCOMPARE(m_repository->uploads.last(), QByteArray("{\"a\":1}"));
        QCOMPARE(m_repository->wipes.last(), true);
    }

    void resetGoesBackToTheStartView()
    {
        m_bloc->add(SelectBackupType{BackupType::loadBackup});
        m_bloc->add(SelectedFile{writeTestFile(m_folder, QStringLiteral("gut.rep"), "{}")});
        QTRY_COMPARE(m_bloc->state().status, BackupStatus::loaded);
        m_bloc->add(ResetBackup{});
        QCOMPARE(m_bloc->state(), BackupState{});
    }

    // A downloaded backup, chosen again, goes back as the same JSON object.
    void aDownloadedBackupRestoresAsTheSameObject()
    {
        ApiTestEnvironment env;
        env.signIn();
        env.backend().seed(QStringLiteral("customers"), {{"customer_number", "K1"}, {"first_name", "Ada"}});
        auto api = env.api();
        BackupBloc bloc(std::make_shared<ApiFileHandlingRepository>(api));
        bloc.add(CreateBackup{});
        QTRY_COMPARE(bloc.state().status, BackupStatus::success);
        const QStringList saved = QDir(env.downloadsFolder()).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        bloc.add(SelectedFile{QDir(env.downloadsFolder()).filePath(saved.first())});
        QTRY_COMPARE(bloc.state().status, BackupStatus::loaded);
        bloc.add(LoadBackup{});
        QTRY_COMPARE(bloc.state().status, BackupStatus::success);

        const BackendRequest upload = onlyRequest(env.backend(), "POST", QStringLiteral("/backup"));
        QCOMPARE(sentQuery(upload), QStringLiteral("mode=replace"));
        QByteArray sent;
        for (const MultipartPart &part : upload.multipartParts())
            if (part.name == QStringLiteral("file"))
                sent = part.data;
        QCOMPARE(jsonText(Json::parse(sent.toStdString())["Customer"][0]["first_name"]), QStringLiteral("\"Ada\""));
        bloc.close();
    }
};

MORVANTIS_GUILESS_TEST(BackupBlocTest)
#include "backup_bloc_test.moc"
