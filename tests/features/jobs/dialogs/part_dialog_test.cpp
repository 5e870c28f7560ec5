// The used pieces of a job: the working list of the dialog and what reaches the editor.

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "../blocs/add_job_fixture.h"
#include "api_repository/api_error.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/jobs/blocs/job_add_part_bloc.h"
#include "features/jobs/dialogs/part_dialog.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace jobs;

namespace {

// The part tests feed short ids into the dialog as a scanner would and follow them from the
// in-memory repository into the dialog's own bloc, and from there into the job editor. The dialog
// works on its own list, so a change reaches the editor only on confirming. The search dialog is
// tested on a separate bloc without the surrounding part dialog. Since lookups answer later,
// expected changes are awaited and expected silence is checked after running until idle.
IndividualPart partDialogTestPiece(const QString &shortId, const QString &description = {})
{
    IndividualPart piece;
    piece.shortId = shortId;
    piece.individualPartId = QStringLiteral("id-") + shortId;
    piece.part.partNumber = QStringLiteral("DIS-IP13");
    piece.part.name = QStringLiteral("Display iPhone 13");
    piece.part.description = description;
    return piece;
}

// Finds the dialog that showPartDialog() opened, which the caller gets no pointer to. Only
// children of visible top-level windows count, so a dialog left in a hidden window is not picked
// up. Returns null while nothing is open, which lets the caller poll.
PartDialog *partDialogTestOpenDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = top->findChild<PartDialog *>(); dialog && top->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class PartDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> m_fixture;

    // The pieces are put into the job before it is stored, so the editor loads them as already
    // used.
    AddJobBloc &openJob(QList<IndividualPart> used = {})
    {
        return m_fixture->openStoredJob([&](Job &job) { job.individualParts = used; });
    }

    // Types the text key by key and ends with Return, as a barcode scanner does. Focus is set
    // first so that the keys arrive in the input. An empty text sends only the Return.
    void scan(PartDialog &dialog, const QString &text)
    {
        auto *field = dialog.findChild<CustomTextField *>(QStringLiteral("partIdField"));
        field->focusInput();
        QTest::keyClicks(field->inputWidget(), text);
        QTest::keyClick(field->inputWidget(), Qt::Key_Return);
    }

    QString countLine(PartDialog &dialog) { return dialog.findChild<QLabel *>(QStringLiteral("partCount"))->text(); }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AddJobFixture>(); }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        }
        m_fixture.reset();
    }

    void opensWithTheSavedJobsPieces()
    {
        // Exactly one description is given, so exactly one description label may appear on the
        // cards.
        AddJobBloc &editor = openJob({partDialogTestPiece(QStringLiteral("DIS00001"), QStringLiteral("Original"))});
        PartDialog dialog(&editor);
        dialog.show();
        QCOMPARE(countLine(dialog), QStringLiteral("Verwendete Teile (1):"));
        QCOMPARE(dialog.bloc()->state().individualParts.size(), 1);
        QCOMPARE(dialog.findChildren<QLabel *>(QStringLiteral("partDescription")).size(), 1);
    }

    void aScannedShortIdAddsACardAndEmptiesTheField()
    {
        AddJobBloc &editor = openJob();
        // The repository has to know the piece, because the dialog resolves the scanned short id
        // there before it adds a card.
        m_fixture->parts->individualParts = {partDialogTestPiece(QStringLiteral("DIS00002"))};
        PartDialog dialog(&editor);
        dialog.show();
        QCOMPARE(countLine(dialog), QStringLiteral("Verwendete Teile (0):"));
        scan(dialog, QStringLiteral("DIS00002"));
        // The field is emptied right away, without waiting for the lookup, so the next piece can
        // be scanned while the first is still being fetched.
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("partIdField"))->text(), QString());
        QTRY_COMPARE(countLine(dialog), QStringLiteral("Verwendete Teile (1):"));
        QCOMPARE(m_fixture->parts->script.calls.last(), QStringLiteral("getIndividualPartByShort DIS00002"));
        QCOMPARE(dialog.bloc()->state().lastPart->shortId, QStringLiteral("DIS00002"));
        // No description, no grey line.
        QTRY_COMPARE(dialog.findChildren<QLabel *>(QStringLiteral("partDescription")).size(), 0);
    }

    void refusedEntries_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("message");
        // The dialog puts its own sentence first and the cause in brackets. For an unknown id, the
        // cause is the server error with the text the repository failed with.
        QTest::newRow("unknown short id") << QStringLiteral("XXX99999") << true
                                          << QStringLiteral("Beim Hinzufügen des Produktes ist ein Fehler aufgetreten "
                                                            "(Der Server hat den Eintrag nicht gefunden: kein Teil)");
        QTest::newRow("already in the list")
            << QStringLiteral("DIS00001") << false
            << QStringLiteral("Beim Hinzufügen des Produktes ist ein Fehler aufgetreten (Das Teil DIS00001 ist bereits "
                              "in der Liste)");
        // An empty message means that neither an error nor a request is expected.
        QTest::newRow("empty entry") << QString() << false << QString();
    }

    void refusedEntries()
    {
        QFETCH(QString, entered);
        QFETCH(bool, unknown);
        QFETCH(QString, message);
        AddJobBloc &editor = openJob({partDialogTestPiece(QStringLiteral("DIS00001"))});
        // The repository does know DIS00001, so the duplicate row can only be refused because the
        // piece is already in the list, not because the lookup failed.
        m_fixture->parts->individualParts = {partDialogTestPiece(QStringLiteral("DIS00001"))};
        if (unknown)
            m_fixture->parts->script.failWith(QStringLiteral("getIndividualPartByShort"),
                                              NotFoundError(QStringLiteral("kein Teil")));
        PartDialog dialog(&editor);
        dialog.show();
        // Counted after the dialog is open, so that calls made while opening do not blur the
        // comparison.
        const int callsBefore = m_fixture->parts->script.calls.size();
        scan(dialog, entered);
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("partIdField"))->text(), QString());
        if (message.isEmpty()) {
            // Runs until idle first, so that a request sent by mistake would have been recorded
            // before the count is compared.
            runUntilIdle();
            QCOMPARE(m_fixture->parts->script.calls.size(), callsBefore);
        } else {
            QTRY_COMPARE(dialog.bloc()->state().status, AddPartJobStatus::error);
            QCOMPARE(dialog.bloc()->state().message, message);
        }
        // In all three rows the list keeps its single original piece, whatever the reason for the
        // refusal.
        QCOMPARE(dialog.bloc()->state().individualParts.size(), 1);
        QCOMPARE(countLine(dialog), QStringLiteral("Verwendete Teile (1):"));
    }

    void confirmingHandsTheListToTheEditorAndClosingDoesNot_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Bestätigen") << true;
        QTest::newRow("cancel icon") << false;
    }

    void confirmingHandsTheListToTheEditorAndClosingDoesNot()
    {
        QFETCH(bool, confirm);
        AddJobBloc &editor = openJob({partDialogTestPiece(QStringLiteral("DIS00001"))});
        m_fixture->parts->individualParts = {partDialogTestPiece(QStringLiteral("DSP00001"))};
        // A copy of the list, so that the closing case can compare the complete content and not
        // just its size.
        const QList<IndividualPart> before = editor.state().individualParts;
        QWidget host;
        host.show();
        // Starts as the opposite of the expected answer, so the comparison cannot succeed unless
        // the callback has really set it.
        bool result = !confirm;
        bool finished = false;
        // The callback writes to local variables by reference, so the test waits for finished
        // before it leaves in the normal course.
        QCoro::connect(showPartDialog(&host, &editor), &host, [&](bool answer) {
            result = answer;
            finished = true;
        });
        PartDialog *dialog = nullptr;
        // The dialog opens through the event loop, so it is polled for instead of being expected
        // right after the call.
        QTRY_VERIFY((dialog = partDialogTestOpenDialog()) != nullptr);
        // The piece is added in both rows, so the closing case really has a change to throw away.
        scan(*dialog, QStringLiteral("DSP00001"));
        QTRY_COMPARE(dialog->bloc()->state().individualParts.size(), 2);
        if (confirm)
            QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        else
            Q_EMIT dialog->cancelIconPressed();
        QTRY_VERIFY(finished);
        QCOMPARE(result, confirm);
        if (confirm) {
            QTRY_COMPARE(editor.state().individualParts.size(), 2);
            QCOMPARE(editor.state().individualParts.last().shortId, QStringLiteral("DSP00001"));
        } else {
            // The list is expected to stay the same, so a waiting comparison would pass too early.
            // The editor gets time to take over a wrong change first.
            runUntilIdle();
            QCOMPARE(editor.state().individualParts, before);
        }
    }

    void removingACardDropsThatPiece()
    {
        AddJobBloc &editor =
            openJob({partDialogTestPiece(QStringLiteral("DIS00001")), partDialogTestPiece(QStringLiteral("DIS00002"))});
        PartDialog dialog(&editor);
        dialog.show();
        // The first button belongs to the first card, DIS00001, so DIS00002 has to be the piece
        // that remains.
        QTest::mouseClick(dialog.findChildren<QWidget *>(QStringLiteral("removePartButton")).first(), Qt::LeftButton);
        QTRY_COMPARE(dialog.bloc()->state().individualParts.size(), 1);
        QCOMPARE(dialog.bloc()->state().individualParts.first().shortId, QStringLiteral("DIS00002"));
        QCOMPARE(countLine(dialog), QStringLiteral("Verwendete Teile (1):"));
    }

    // Direct adding is offered when the entry is a service or has no serial numbers. The third row
    // shows that being a service outweighs the serial numbers, while the first has neither ground.
    void searchOffersDirectAddingOnlyWithoutSerialNumbersOrForServices_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("offered");
        QTest::newRow("part with serial numbers") << false << true << false;
        QTest::newRow("part without serial numbers") << false << false << true;
        QTest::newRow("service with serial numbers") << true << true << true;
    }

    void searchOffersDirectAddingOnlyWithoutSerialNumbersOrForServices()
    {
        QFETCH(bool, service);
        QFETCH(bool, serial);
        QFETCH(bool, offered);
        AddJobBloc &editor = openJob();
        Part part;
        part.partNumber = QStringLiteral("SRV-1");
        part.name = QStringLiteral("Reinigung");
        part.service = service;
        part.useSerial = serial;
        m_fixture->parts->storedParts = {part};
        // Adding a search result still yields an individual piece, so the repository needs one
        // that belongs to this part.
        IndividualPart piece = partDialogTestPiece(QStringLiteral("SRV00001"));
        piece.part = part;
        m_fixture->parts->individualParts = {piece};
        // Built with no job and declared before the dialog, so it outlives the dialog that points
        // to it.
        AddPartJobBloc bloc(std::nullopt, editor.repositories().part);
        PartSearchDialog dialog(&bloc);
        dialog.show();
        auto *field = dialog.findChild<CustomTextField *>(QStringLiteral("partSearchField"));
        field->focusInput();
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Re"));
        QTRY_COMPARE(bloc.state().status, AddPartJobStatus::loaded);
        // Each keystroke sends a query of its own: typing "Re" leads to one for "R" and one for
        // "Re", in that order.
        QCOMPARE(m_fixture->parts->script.calls.filter(QStringLiteral("queryParts")),
                 QStringList({QStringLiteral("queryParts R"), QStringLiteral("queryParts Re")}));
        // The part has no storage place set, so the line must show a dash. The label is searched
        // by its text instead of by an object name.
        QLabel *storage = nullptr;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (label->text() == QStringLiteral("Lagerfach: -"))
                storage = label;
        QVERIFY(storage != nullptr);
        auto *add = dialog.findChild<QWidget *>(QStringLiteral("addSearchedPartButton"));
        // The button is not built when direct adding is not allowed, so a null result is the right
        // outcome for parts with serial numbers.
        QCOMPARE(add != nullptr, offered);
        if (!offered)
            return;
        QSignalSpy added(&dialog, &PartSearchDialog::partAdded);
        QTest::mouseClick(add, Qt::LeftButton);
        // The dialog reports the addition at once, whereas the piece appears in the bloc only
        // after the lookup, hence the wait on the next line.
        QCOMPARE(added.size(), 1);
        QTRY_COMPARE(bloc.state().individualParts.size(), 1);
        QCOMPARE(bloc.state().individualParts.first().shortId, QStringLiteral("SRV00001"));
    }

    void anOlderSearchAnsweringLateIsDropped()
    {
        AddJobBloc &editor = openJob();
        Part older;
        older.partNumber = QStringLiteral("OLD");
        m_fixture->parts->storedParts = {older};
        // The order of these steps makes the overlap: the stall is set before the first query, and
        // resume() lets the second one through while the first stays held until release().
        m_fixture->parts->script.stall(QStringLiteral("queryParts"));
        AddPartJobBloc bloc(std::nullopt, editor.repositories().part);
        bloc.add(QueryParts{QStringLiteral("Dis")});
        m_fixture->parts->script.resume(QStringLiteral("queryParts"));
        Part newer;
        newer.partNumber = QStringLiteral("NEW");
        m_fixture->parts->storedParts = {newer};
        bloc.add(QueryParts{QStringLiteral("Display")});
        // The newer query has to be finished before the older one is released, otherwise the late
        // answer would not be late.
        QTRY_COMPARE(bloc.state().status, AddPartJobStatus::loaded);
        // The stalled first search now answers with what the store holds at that time; it must not win.
        m_fixture->parts->storedParts = {older};
        m_fixture->parts->script.release(QStringLiteral("queryParts"));
        // Lets the released answer run through completely, so that it would have replaced the
        // results by now if it were accepted.
        runUntilIdle();
        QCOMPARE(bloc.state().queryResults.size(), 1);
        QCOMPARE(bloc.state().queryResults.first().partNumber, QStringLiteral("NEW"));
    }
};

MORVANTIS_TEST(PartDialogTest)
#include "part_dialog_test.moc"
