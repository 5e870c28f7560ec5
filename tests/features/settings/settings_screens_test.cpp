// The backup and support pages on their real holders: what each view shows, the confirmation before a
// restore, the end of the session after it, and the support form.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "api_repository/unauthorized_notifier.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "core/logging/logger.h"
#include "fake_file_handling_repository.h"
#include "features/settings/screens/backup_screen.h"
#include "features/settings/screens/support_screen.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"
#include "support/api_test_environment.h"
#include "support/no_home_lookups.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace home;
using namespace settings;

namespace {

// Tests the backup and support pages together with their blocs. The backup tests run on a fake
// file repository whose uploads can be inspected or made to fail, with scripted answers for the
// file choice and the confirmation. The support tests send real requests to the test backend
// instead and never call openBackup(). Outcomes are read from the bloc's state, from the heading
// and from the notices. This helper collects the notices as "title: message" from the whole
// window, so comparing its full list also shows that there was no second one.
QStringList flushBarMessages(QWidget &page)
{
    QStringList messages;
    for (FlushBar *bar : page.window()->findChildren<FlushBar *>())
        messages << bar->title() + QStringLiteral(": ") + bar->message();
    return messages;
}

} // namespace

class SettingsScreensTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, not for one test, so the files in it are shared by name.
    // Writing with WriteOnly empties an existing file first.
    QTemporaryDir m_folder;
    std::unique_ptr<HomeBloc> m_home;
    // The backup page holds this by reference. Assigning to it in init() keeps the address and
    // swaps the contents.
    ScriptedDialogService m_dialogs;
    // Shared with the bloc, so a test can still script failures and read the recorded uploads
    // after the hand-over.
    std::shared_ptr<FakeFileHandlingRepository> m_files;
    std::unique_ptr<BackupBloc> m_backupBloc;
    // Uses the bloc above it and is therefore torn down before it, in cleanup() as well as by the
    // order of the members.
    std::unique_ptr<BackupScreen> m_backup;

    // Needs m_home from init(). Tests call it themselves, so those of the support page run without
    // a backup bloc.
    void openBackup()
    {
        m_files = std::make_shared<FakeFileHandlingRepository>();
        m_backupBloc = std::make_unique<BackupBloc>(m_files);
        m_backup = std::make_unique<BackupScreen>(*m_backupBloc, *m_home, m_dialogs);
        m_backup->resize(1200, 800);
        m_backup->show();
    }

    QString heading() { return m_backup->findChild<QLabel *>(QStringLiteral("headingLabel"))->text(); }

    // Needs the upload view to be open. It writes a small valid backup, queues its path as the
    // answer of the file dialog and presses the button that asks for it.
    void chooseBackupFile()
    {
        const QString path = m_folder.filePath(QStringLiteral("backup_2026-12-14_09-00-00.rep"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"Customer":[]})");
        // Closing writes the buffered content out before the bloc reads the file.
        file.close();
        m_dialogs.openFileAnswers.enqueue(path);
        m_backup->findChild<QToolButton *>(QStringLiteral("fileButton"))->click();
        // Reading takes place after the click, so callers may rely on the loaded state only from
        // here on.
        QTRY_COMPARE(m_backupBloc->state().status, BackupStatus::loaded);
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<HomeBloc>(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        // A fresh service drops answers left in the queue and requests recorded by the test
        // before.
        m_dialogs = ScriptedDialogService{};
    }

    void cleanup()
    {
        // The page goes first, while its bloc is still alive. Then the bloc is closed, the work
        // still pending runs out, and only then is the bloc destroyed.
        m_backup.reset();
        // Stays empty in tests that opened no backup page.
        if (m_backupBloc)
            m_backupBloc->close();
        runUntilIdle();
        m_backupBloc.reset();
        m_home.reset();
    }

    // A click anywhere on a start card, its explanation too, opens the card's view.
    void theStartCardsOpenTheirViews_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("viewHeading");
        QTest::newRow("create") << "createBackupCard"
                                << "Backup erstellen";
        QTest::newRow("load") << "loadBackupCard"
                              << "Backup hochladen";
    }

    void theStartCardsOpenTheirViews()
    {
        QFETCH(QString, card);
        QFETCH(QString, viewHeading);
        openBackup();
        QVERIFY(QTest::qWaitForWindowExposed(m_backup.get()));
        auto *shown = m_backup->findChild<QWidget *>(card);
        QVERIFY(shown);
        // Takes the last label of the card, which is its explanation, to show that the click area
        // is more than the title or the picture.
        QLabel *explanation = shown->findChildren<QLabel *>().last();
        QTest::mouseClick(explanation, Qt::LeftButton);
        QCOMPARE(heading(), viewHeading);
    }

    // The heading is compared without waiting, as the page follows the bloc's state at once.
    void theHeadingNamesTheViewAndTheArrowStepsBack()
    {
        openBackup();
        QCOMPARE(heading(), QStringLiteral("Backups"));
        m_backupBloc->add(SelectBackupType{BackupType::createBackup});
        QCOMPARE(heading(), QStringLiteral("Backup erstellen"));
        m_backup->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        QCOMPARE(heading(), QStringLiteral("Backups"));
        m_backupBloc->add(SelectBackupType{BackupType::loadBackup});
        QCOMPARE(heading(), QStringLiteral("Backup hochladen"));
        // The first click returns from the upload view to the start cards, the second leaves the
        // page for the hub.
        m_backup->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        m_backup->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        QTRY_COMPARE(m_home->state().status, HomeStatus::settings);
    }

    void aMadeBackupIsReported()
    {
        openBackup();
        m_backupBloc->add(SelectBackupType{BackupType::createBackup});
        m_backup->findChild<ContainerIconButton *>(QStringLiteral("createButton"))->click();
        QTRY_COMPARE(m_backupBloc->state().status, BackupStatus::success);
        // Compares the whole list, so exactly one notice may appear.
        QCOMPARE(
            flushBarMessages(*m_backup),
            QStringList{QStringLiteral("Erstellt: Das Backup wurde erfolgreich erstellt und im Downloadverzeichnis "
                                       "gespeichert")});
    }

    // Asks twice: the first answer is no and must leave the repository untouched, the second is
    // yes and leads to the upload and the end of the session.
    void aRestoreIsConfirmedFirstAndThenEndsTheSession()
    {
        openBackup();
        m_backupBloc->add(SelectBackupType{BackupType::loadBackup});
        auto *upload = m_backup->findChild<ContainerIconButton *>(QStringLiteral("uploadButton"));
        // The button exists from the start but is hidden until a file is loaded. isVisibleTo()
        // judges this within the page, whether or not its window is on the screen.
        QVERIFY(!upload->isVisibleTo(m_backup.get()));
        chooseBackupFile();
        QVERIFY(upload->isVisibleTo(m_backup.get()));

        // Set up before the restore, because a spy counts only signals sent after its creation.
        QSignalSpy ended(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized);
        m_dialogs.deleteAnswers.enqueue(false);
        upload->click();
        QTRY_COMPARE(m_dialogs.deleteRequests.size(), 1);
        QCOMPARE(DeleteDialog::headingFor(m_dialogs.deleteRequests.first()),
                 QStringLiteral("Alle Daten wirklich ersetzen?"));
        // After the refusal an upload would need time to start; without this the empty list would
        // say little.
        runUntilIdle();
        QVERIFY(m_files->uploads.isEmpty());

        m_dialogs.deleteAnswers.enqueue(true);
        upload->click();
        QTRY_COMPARE(m_files->uploads.size(), 1);
        // The upload must ask for the existing data to be wiped, in keeping with the question
        // about replacing everything.
        QCOMPARE(m_files->wipes.first(), true);
        QTRY_COMPARE(ended.size(), 1);
    }

    void aFailedRestoreIsShown()
    {
        openBackup();
        m_backupBloc->add(SelectBackupType{BackupType::loadBackup});
        chooseBackupFile();
        // The text of the exception comes back in parentheses at the end of the notice.
        m_files->script.failWith(QStringLiteral("uploadBackup"), std::runtime_error("Verbindung verloren"));
        m_dialogs.deleteAnswers.enqueue(true);
        m_backup->findChild<ContainerIconButton *>(QStringLiteral("uploadButton"))->click();
        QTRY_COMPARE(m_backupBloc->state().status, BackupStatus::error);
        QCOMPARE(flushBarMessages(*m_backup),
                 QStringList{QStringLiteral("Fehler: Fehler beim Hochladen des Backups (Verbindung verloren)")});
    }

    // A chosen file that is no backup is named so in German, whatever the parser said, and offers no
    // restore.
    void aBrokenBackupFileIsToldInGerman_data()
    {
        // Four of the rows cannot be read as JSON and share one message. The last can be read but
        // holds a list.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("told");
        const QString noJson =
            QStringLiteral("Fehler: Fehler beim Lesen der Datei (Die Datei enthält kein lesbares JSON.)");
        QTest::newRow("text") << QByteArray("Kundenliste;Auftragsliste\n") << noJson;
        QTest::newRow("cut off") << QByteArray(R"({"Customer": [{"customer_number": "K1")") << noJson;
        QTest::newRow("empty") << QByteArray() << noJson;
        // Every bracket is closed, 5000 of each, so it is the depth alone that makes this
        // unreadable.
        QTest::newRow("nested too deep") << QByteArray(5000, '[') + QByteArray(5000, ']') << noJson;
        // Valid JSON, but a backup has to be an object, which gets a message of its own.
        QTest::newRow("no object") << QByteArray("[1, 2]")
                                   << QStringLiteral("Fehler: Fehler beim Lesen der Datei (Die Datei enthält kein "
                                                     "JSON-Objekt.)");
    }
    void aBrokenBackupFileIsToldInGerman()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        openBackup();
        m_backupBloc->add(SelectBackupType{BackupType::loadBackup});
        // The same name serves every row; opening it for writing removes the content of the row
        // before.
        const QString path = m_folder.filePath(QStringLiteral("kaputt.rep"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        m_dialogs.openFileAnswers.enqueue(path);
        QTest::mouseClick(m_backup->findChild<QToolButton *>(QStringLiteral("fileButton")), Qt::LeftButton);
        QTRY_COMPARE(m_backupBloc->state().status, BackupStatus::error);
        QCOMPARE(flushBarMessages(*m_backup), QStringList{told});
        // The upload view stays open after the error, so it matters that its button remains
        // hidden.
        QVERIFY(
            !m_backup->findChild<ContainerIconButton *>(QStringLiteral("uploadButton"))->isVisibleTo(m_backup.get()));
    }

    // Three sends in a row: one stopped by the empty title, one accepted, and one refused by the
    // backend. The form keeps its texts throughout, so the third needs no new input.
    void theSupportFormIsCheckedPrefilledAndKeptAfterSending()
    {
        ApiTestEnvironment env;
        env.signIn();
        SupportBloc bloc(env.api(), QStringLiteral("lena@example.de"));
        SupportScreen page(bloc, *m_home);
        page.resize(1000, 900);
        page.show();
        auto *title = page.findChild<CustomTextField *>(QStringLiteral("titleField"));
        auto *email = page.findChild<CustomTextField *>(QStringLiteral("emailField"));
        auto *description = page.findChild<CustomTextField *>(QStringLiteral("descriptionField"));
        QCOMPARE(email->text(), QStringLiteral("lena@example.de"));
        QCOMPARE(bloc.state().status, SupportStatus::loaded);

        page.findChild<ContainerIconButton *>(QStringLiteral("sendButton"))->click();
        // The title is checked inside click(), before anything could be sent.
        QCOMPARE(title->errorText(), QStringLiteral("Titel kann nicht leer sein"));
        // Lets a request sent by mistake get under way before both sides are counted.
        runUntilIdle();
        QCOMPARE(startedRequests(env, QStringLiteral("post"), QStringLiteral("/support")), 0);
        QCOMPARE(env.backend().requestCount("POST", QStringLiteral("/support")), 0);

        title->setText(QStringLiteral("Drucker"));
        description->setText(QStringLiteral("Kein Beleg"));
        page.findChild<ContainerIconButton *>(QStringLiteral("sendButton"))->click();
        QTRY_COMPARE(bloc.state().status, SupportStatus::send);
        QCOMPARE(env.backend().requestCount("POST", QStringLiteral("/support")), 1);
        QCOMPARE(title->text(), QStringLiteral("Drucker"));
        QVERIFY(
            flushBarMessages(page).contains(QStringLiteral("Versendet: Wir melden uns schnellstmöglich bei Ihnen")));

        // Set after the successful send, so it affects the next one.
        env.backend().respond("POST", QStringLiteral("/support"),
                              BackendResponse::error(500, QStringLiteral("kaputt")));
        page.findChild<ContainerIconButton *>(QStringLiteral("sendButton"))->click();
        QTRY_COMPARE(bloc.state().status, SupportStatus::error);
        // Takes the detail from the bloc's own message, so the test ties the frame of the notice
        // to the state without fixing the backend's wording.
        const QString shown = QStringLiteral("Fehler: beim Senden der Anfrage ist ein Fehler aufgetreten (") +
                              bloc.state().message.value_or(QString()) + u')';
        QVERIFY2(flushBarMessages(page).contains(shown), qPrintable(flushBarMessages(page).join(u'|')));
        // Closed while the page and the environment still exist; both are locals and go at the end
        // of the test.
        bloc.close();
    }

    // Sends twice with the same form, first with the box ticked as it is by default, then without
    // it.
    void theLogGoesAlongUnlessTheUserLeavesItOut()
    {
        ApiTestEnvironment env;
        env.signIn();
        // Puts an entry with a customer's name into the log, the kind of content the notice beside
        // the box has to mention.
        logger().info(QStringLiteral("Kunde Erika Muster angelegt"));
        SupportBloc bloc(env.api(), QStringLiteral("lena@example.de"));
        SupportScreen page(bloc, *m_home);
        auto *attach = page.findChild<QCheckBox *>(QStringLiteral("attachLogCheckBox"));
        QVERIFY(attach->isChecked());
        QVERIFY(
            page.findChild<QLabel *>(QStringLiteral("logNoticeLabel"))->text().contains(QStringLiteral("Kundendaten")));
        page.findChild<CustomTextField *>(QStringLiteral("titleField"))->setText(QStringLiteral("Drucker"));
        page.findChild<CustomTextField *>(QStringLiteral("descriptionField"))->setText(QStringLiteral("Kein Beleg"));
        // Counts the parts named "file" in the most recent support request. At least one request
        // must have arrived before this is called.
        const auto fileParts = [&env] {
            int files = 0;
            for (const MultipartPart &part :
                 env.backend().requests("POST", QStringLiteral("/support")).last().multipartParts())
                files += part.name == QStringLiteral("file") ? 1 : 0;
            return files;
        };
        page.findChild<ContainerIconButton *>(QStringLiteral("sendButton"))->click();
        QTRY_COMPARE(bloc.state().status, SupportStatus::send);
        QCOMPARE(fileParts(), 1);

        attach->click();
        page.findChild<ContainerIconButton *>(QStringLiteral("sendButton"))->click();
        // The status is still "send" from the first round, so the second request is awaited by its
        // number. Waiting for the status alone could pass at once and count the parts of the old
        // request.
        QTRY_COMPARE(env.backend().requestCount("POST", QStringLiteral("/support")), 2);
        QTRY_COMPARE(bloc.state().status, SupportStatus::send);
        QCOMPARE(fileParts(), 0);
        bloc.close();
    }
};

MORVANTIS_TEST(SettingsScreensTest)
#include "settings_screens_test.moc"
