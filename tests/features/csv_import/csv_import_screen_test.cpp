// The CSV import page on its real holder: the steps it shows, the column choices, and the
// confirmation before an import.

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "../settings/fake_file_handling_repository.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/flush_bar.h"
#include "device_repository/models/device.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_files.h"
#include "support/test_main.h"

using namespace csv_import;

// Drives the real page through its widgets, with scripted dialogs in place of the user's answers
// and an in-memory repository in place of the server. Each case queues the dialog answers it
// needs, clicks, and then waits on the holder's state or on the page's child widgets, which are
// found by object name. init() builds repository, holder and page in that order, and cleanup()
// takes page and holder down in reverse.
class CsvImportScreenTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    // Handed to the page by reference. It supplies the queued answers and records the import
    // questions that were asked.
    ScriptedDialogService m_dialogs;
    std::shared_ptr<FakeFileHandlingRepository> m_repository;
    std::unique_ptr<CsvImportBloc> m_bloc;
    std::unique_ptr<CsvImportScreen> m_page;

    // Picks a file the way a user does. The answer must be queued before the click, because the
    // click is what opens the file dialog. Returns once the holder has read the file.
    void chooseFile(const QByteArray &content)
    {
        const QString path = writeTestFile(m_folder, QStringLiteral("geraete.csv"), content);
        m_dialogs.openFileAnswers.enqueue(path);
        m_page->findChild<QToolButton *>(QStringLiteral("fileButton"))->click();
        QTRY_COMPARE(m_bloc->state().status, CsvImportStatus::loaded);
    }

private Q_SLOTS:
    void init()
    {
        // Drops answers and recorded requests left by the case before, which would otherwise be
        // taken for this one's.
        m_dialogs = ScriptedDialogService{};
        m_repository = std::make_shared<FakeFileHandlingRepository>();
        m_bloc = std::make_unique<CsvImportBloc>(CsvImportCategory::device, QStringLiteral("Gerät"),
                                                 QStringLiteral("Geräte (B2B)"), QString(), Device::csvFieldsB2B(),
                                                 m_repository);
        m_page = std::make_unique<CsvImportScreen>(*m_bloc, m_dialogs);
        m_page->resize(1000, 900);
        m_page->show();
    }

    // The page was built on *m_bloc and therefore goes first. The holder is then closed and
    // pending events run out before it is destroyed.
    void cleanup()
    {
        m_page.reset();
        m_bloc->close();
        runUntilIdle();
        m_bloc.reset();
    }

    // Follows the assignment part from hidden to filled: before a file it is hidden, and
    // afterwards it holds one column box for each of the seven properties.
    void stepsTwoAndThreeWaitForAFile()
    {
        QCOMPARE(m_page->findChild<CustomAppBar *>()->title(), QStringLiteral("Geräte (B2B) importieren"));
        auto *steps = m_page->findChild<QWidget *>(QStringLiteral("assignmentSteps"));
        // isHidden() asks about this widget's own setting, so the answer does not depend on
        // whether the window around it is on screen.
        QVERIFY(steps->isHidden());
        chooseFile("Gruppe;Hersteller;Modell;Tags\nHandy;Apple;X;");
        QVERIFY(!steps->isHidden());
        // The cards of the assignment before the file go with the next turn of the event loop.
        QTRY_COMPARE(m_page->findChildren<QComboBox *>(QStringLiteral("columnComboBox")).size(), 7);
        const QList<QComboBox *> pickers = m_page->findChildren<QComboBox *>(QStringLiteral("columnComboBox"));
        QStringList entries;
        // The boxes offer the file's headers in file order, with "Keine Daten" behind them; for
        // this file that is entries 0 to 3 and then 4.
        for (int i = 0; i < pickers.first()->count(); ++i)
            entries << pickers.first()->itemText(i);
        QCOMPARE(entries, (QStringList{QStringLiteral("Gruppe"), QStringLiteral("Hersteller"), QStringLiteral("Modell"),
                                       QStringLiteral("Tags"), QStringLiteral("Keine Daten")}));
        // The seventh property would need column 6, but the file ends at 3. Unassigned shows as no
        // selection at all (-1), not as "Keine Daten", which is entry 4.
        QCOMPARE(pickers.last()->currentIndex(), -1); // the price column beyond the file is unassigned
    }

    // The cards are built while the first file is read; the page then looks as a page built with the
    // file's cards at once (the cards of a page opened on a read file), and a required property's mark
    // is in the error red.
    void cardsBuiltWhileTheFileIsReadLookAsCardsBuiltAtOnce()
    {
        chooseFile("Gruppe;Hersteller;Modell;Tags\nHandy;Apple;X;");
        // The overlay must be gone, or it would be in the first picture and not in the second.
        QTRY_VERIFY(m_page->findChild<QWidget *>(QStringLiteral("loadingOverlay")) == nullptr);
        CsvImportScreen atOnce(*m_bloc, m_dialogs);
        // The pictures are compared pixel by pixel, so both pages need the same size.
        atOnce.resize(m_page->size());
        atOnce.show();
        QVERIFY(QTest::qWaitForWindowExposed(&atOnce));
        QCoreApplication::processEvents();
        // Widgets given up with deleteLater() may survive processEvents(), so their deletion is
        // sent explicitly before the boxes are counted and the pages compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_page->findChildren<QComboBox *>(QStringLiteral("columnComboBox")).size(), 7);
        QVERIFY(m_page->grab().toImage() == atOnce.grab().toImage());

        auto *mark = m_page->findChild<QLabel *>(QStringLiteral("requiredMark"));
        QVERIFY(mark);
        // A reference label with the same text, parent and geometry that gets its red from a style
        // sheet. If its picture equals the mark's, the mark has that colour however the page sets
        // it.
        QLabel sheetMark(mark->text(), mark->parentWidget());
        sheetMark.setStyleSheet(QStringLiteral("color: #d32f2f;"));
        sheetMark.setGeometry(mark->geometry());
        // A child added to a parent that is already shown stays hidden until it is shown itself.
        sheetMark.show();
        QVERIFY(sheetMark.grab().toImage() == mark->grab().toImage());
    }

    // With three columns the entries are 0 to 2 for the file and 3 for "Keine Daten". The second
    // property starts on column 1 and must end up empty.
    void choosingKeineDatenClearsTheColumn()
    {
        chooseFile("Gruppe;Hersteller;Modell\nHandy;Apple;X");
        QTRY_COMPARE(m_page->findChildren<QComboBox *>(QStringLiteral("columnComboBox")).size(), 7);
        auto *picker = m_page->findChildren<QComboBox *>(QStringLiteral("columnComboBox")).at(1);
        // activated is the signal Qt sends for a user's choice; setCurrentIndex() would not send
        // it, so it is emitted by hand.
        Q_EMIT picker->activated(3);
        QTRY_COMPARE(m_bloc->state().csvImportAttributes.at(1).dataColumn, std::optional<int>());
    }

    // The import button is pressed twice, first with a refusal queued and then with a consent. The
    // refusal must leave the file loaded and ready for the second try.
    void anImportIsConfirmedFirst()
    {
        chooseFile("Gruppe;Hersteller;Modell\nHandy;Apple;X\nTablet;Acme;T1");
        auto *import = m_page->findChild<ContainerIconButton *>(QStringLiteral("importButton"));
        m_dialogs.csvImportAnswers.enqueue(false);
        import->click();
        QTRY_COMPARE(m_dialogs.csvImportRequests.size(), 1);
        // The question names the file without its folder and counts the data rows, so the three
        // lines of this file give 2.
        QCOMPARE(m_dialogs.csvImportRequests.first(), (QPair<QString, int>{QStringLiteral("geraete.csv"), 2}));
        // An upload started despite the refusal could arrive late; with the events run out, the
        // empty list below really means none was sent.
        runUntilIdle();
        QVERIFY(m_repository->csvUploads.isEmpty());
        QCOMPARE(m_bloc->state().status, CsvImportStatus::loaded);

        m_dialogs.csvImportAnswers.enqueue(true);
        import->click();
        QTRY_COMPARE(m_bloc->state().status, CsvImportStatus::success);
        QCOMPARE(m_repository->csvUploads.size(), 1);
        // Searched from the window rather than the page, and waited for, since the bar may appear
        // after the status has changed.
        QTRY_VERIFY(m_page->window()->findChild<FlushBar *>() != nullptr);
        QCOMPARE(m_page->window()->findChild<FlushBar *>()->message(),
                 QStringLiteral("die CSV-Datei wurde erfolgreich importiert"));
    }
};

MORVANTIS_TEST(CsvImportScreenTest)
#include "csv_import_screen_test.moc"
