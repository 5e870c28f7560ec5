// The delivery note to an outside workshop: what the dialog opens with, its checks, the PIN it hands
// over and the deletion.

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "../blocs/add_job_fixture.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "features/jobs/dialogs/third_party_dialog.h"
#include "support/readable_field.h"
#include "support/run_until_idle.h"
#include "support/suggestion_rows.h"
#include "support/test_main.h"

using namespace jobs;

namespace {

DeliveryNote thirdPartyTestNote()
{
    DeliveryNote note;
    note.deliveryNoteId = QStringLiteral("dn-1");
    note.deliveryTarget.deliveryTargetId = QStringLiteral("t-1");
    note.deliveryTarget.company = QStringLiteral("Platinen Profis");
    note.deliveryTarget.street = QStringLiteral("Lötweg 3");
    note.deliveryTarget.plzCity = QStringLiteral("12345 Musterstadt");
    note.goal = QStringLiteral("Diagnose / Kostenschätzung");
    note.details = QStringLiteral("Wasserschaden");
    return note;
}

DeliveryTarget otherThirdPartyTarget()
{
    DeliveryTarget other;
    other.deliveryTargetId = QStringLiteral("t-2");
    other.company = QStringLiteral("Andere Werkstatt");
    other.street = QStringLiteral("Weg 1");
    other.plzCity = QStringLiteral("12345 Ort");
    return other;
}

} // namespace

class ThirdPartyDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> m_fixture;

    static CustomTextField *field(QWidget &dialog, const QString &name)
    {
        return dialog.findChild<CustomTextField *>(name);
    }

    static void fillNewWorkshop(QWidget &dialog)
    {
        field(dialog, QStringLiteral("companyField"))->setText(QStringLiteral("Platinen Profis"));
        field(dialog, QStringLiteral("streetField"))->setText(QStringLiteral("Lötweg 3"));
        field(dialog, QStringLiteral("plzCityField"))->setText(QStringLiteral("12345 Musterstadt"));
    }

    static void press(QWidget &dialog, const QString &name)
    {
        QTest::mouseClick(dialog.findChild<QWidget *>(name), Qt::LeftButton);
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AddJobFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void aJobWithoutNoteOpensEmpty()
    {
        AddJobBloc &editor = m_fixture->openStoredJob();
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        QCOMPARE(field(dialog, QStringLiteral("workshopField"))->text(), QString());
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("newWorkshopFields"))->isVisible());
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("workshopChosenMark"))->isVisible());
        QCOMPARE(field(dialog, QStringLiteral("taskField"))->text(), QStringLiteral("Reparatur"));
        QCOMPARE(field(dialog, QStringLiteral("detailsField"))->text(), QString());
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("deleteDeliveryNoteButton")));
    }

    // The workshop list names the workshop (feminine) in its none row, and lists a chosen workshop once,
    // at its top.
    void theWorkshopListReadsAsGermanAndNamesTheChosenOnce_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("answered"); // the backend's list holds the chosen workshop too
        QTest::addColumn<QStringList>("rows");
        const QString chosen = thirdPartyTestNote().deliveryTarget.toString();
        QTest::newRow("none chosen") << false << false << QStringList{QStringLiteral("Keine Werkstatt")};
        QTest::newRow("chosen, not among the answer")
            << true << false << QStringList{chosen, QStringLiteral("Keine Werkstatt")};
        QTest::newRow("chosen, further down the answer")
            << true << true
            << QStringList{chosen, otherThirdPartyTarget().toString(), QStringLiteral("Keine Werkstatt")};
    }
    void theWorkshopListReadsAsGermanAndNamesTheChosenOnce()
    {
        QFETCH(bool, stored);
        QFETCH(bool, answered);
        QFETCH(QStringList, rows);
        if (answered)
            m_fixture->jobs->deliveryTargets = {otherThirdPartyTarget(), thirdPartyTestNote().deliveryTarget};
        AddJobBloc &editor = m_fixture->openStoredJob([stored](Job &job) {
            if (stored)
                job.deliveryNotes = {thirdPartyTestNote()};
        });
        if (stored)
            QTRY_VERIFY(editor.state().deliveryNote.has_value());
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        CustomTextField *workshop = field(dialog, QStringLiteral("workshopField"));
        QTest::mouseClick(workshop->inputWidget(), Qt::LeftButton);
        QTRY_COMPARE(openSuggestionRows(workshop), rows);
    }

    void aStoredNoteOpensWithItsWorkshopTaskAndText()
    {
        AddJobBloc &editor = m_fixture->openStoredJob([](Job &job) { job.deliveryNotes = {thirdPartyTestNote()}; });
        QTRY_VERIFY(editor.state().deliveryNote.has_value());
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        QCOMPARE(field(dialog, QStringLiteral("workshopField"))->text(),
                 thirdPartyTestNote().deliveryTarget.toString());
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("workshopChosenMark"))->isVisible());
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("newWorkshopFields"))->isVisible());
        QCOMPARE(field(dialog, QStringLiteral("taskField"))->text(), QStringLiteral("Diagnose / Kostenschätzung"));
        QCOMPARE(field(dialog, QStringLiteral("detailsField"))->text(), QStringLiteral("Wasserschaden"));
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("deleteDeliveryNoteButton"))->isVisible());

        // Re-saving keeps the stored task and the note's id.
        QSignalSpy done(&dialog, &ThirdPartyDialog::done);
        press(dialog, QStringLiteral("createDeliveryNoteButton"));
        QCOMPARE(done.size(), 1);
        QTRY_COMPARE(editor.state().deliveryNote->goal, QStringLiteral("Diagnose / Kostenschätzung"));
        QCOMPARE(editor.state().deliveryNote->deliveryNoteId, QStringLiteral("dn-1"));
        QCOMPARE(editor.state().deliveryNote->deliveryTarget.deliveryTargetId, QStringLiteral("t-1"));
    }

    void failedChecksKeepTheDialogOpenAndSendNothing_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("detailsLength");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty company") << QString() << 0 << QStringLiteral("companyField")
                                       << QStringLiteral("Firma kann nicht leer sein");
        QTest::newRow("301 characters") << QStringLiteral("Profis") << 301 << QStringLiteral("detailsField")
                                        << QStringLiteral("Der eingegebene Text ist zu lang");
    }

    void failedChecksKeepTheDialogOpenAndSendNothing()
    {
        QFETCH(QString, company);
        QFETCH(int, detailsLength);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        AddJobBloc &editor = m_fixture->openStoredJob();
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        fillNewWorkshop(dialog);
        field(dialog, QStringLiteral("companyField"))->setText(company);
        field(dialog, QStringLiteral("detailsField"))->setText(QString(detailsLength, u'x'));
        QSignalSpy done(&dialog, &ThirdPartyDialog::done);
        press(dialog, QStringLiteral("createDeliveryNoteButton"));
        QCOMPARE(done.size(), 0);
        QCOMPARE(field(dialog, failing)->errorText(), message);
        runUntilIdle();
        QCOMPARE(editor.state().deliveryNote, std::nullopt);
        QCOMPARE(editor.state().pin, std::nullopt);
    }

    void anEmptiedTaskFailsLikeARequiredField()
    {
        AddJobBloc &editor = m_fixture->openStoredJob();
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        fillNewWorkshop(dialog);
        CustomTextField *task = field(dialog, QStringLiteral("taskField"));
        task->focusInput();
        QTest::keyClick(task->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(task->inputWidget(), QStringLiteral("Irgendwas"));
        QCOMPARE(dialog.chosenTask(), QString());
        // Typed text that is no choice counts as no task; the field is not empty, and the message says so.
        QCOMPARE(task->validate(), std::optional<QString>(QStringLiteral("Keine Aufgabe ausgewählt")));
        task->setText(QString());
        QCOMPARE(task->validate(), std::optional<QString>(QStringLiteral("Aufgabe kann nicht leer sein")));
        QCOMPARE(editor.state().deliveryNote, std::nullopt);
    }

    // The task list offers the tasks that hold the typed text: a text none holds highlights none, and
    // leaving takes no task and empties the field, which holds a task or nothing; a begun task is taken
    // whole.
    void aTypedTaskTakesOnlyATaskThatHoldsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("taken"); // empty: none
        QTest::newRow("begun") << QStringLiteral("begut") << QStringList{QStringLiteral("Begutachtung")}
                               << QStringLiteral("Begutachtung");
        QTest::newRow("held inside") << QStringLiteral("kosten")
                                     << QStringList{QStringLiteral("Diagnose / Kostenschätzung")}
                                     << QStringLiteral("Diagnose / Kostenschätzung");
        QTest::newRow("held by none") << QStringLiteral("zzq") << QStringList{} << QString();
    }
    void aTypedTaskTakesOnlyATaskThatHoldsIt()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QFETCH(QString, taken);
        AddJobBloc &editor = m_fixture->openStoredJob();
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        CustomTextField *task = field(dialog, QStringLiteral("taskField"));
        task->focusInput(Qt::TabFocusReason);
        QTRY_VERIFY(task->findChild<QWidget *>(QStringLiteral("suggestionList"))->isVisible());
        QTest::keyClicks(task->inputWidget(), typed);
        const auto rows = [&] {
            QStringList texts;
            for (QWidget *row : task->findChildren<QWidget *>(QStringLiteral("suggestionRow"))) {
                if (row->isVisible())
                    texts.append(row->findChild<QLabel *>(QStringLiteral("suggestionText"))->toolTip());
            }
            return texts;
        };
        QTRY_COMPARE(rows(), offered);
        QCOMPARE(task->highlightedIndex(), offered.isEmpty() ? -1 : 0);
        QTest::keyClick(task->inputWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!task->inputHasFocus());
        QCOMPARE(dialog.chosenTask(), taken);
        QCOMPARE(task->text(), taken);
    }

    // On a screen too low for the whole dialog its rows scroll: a list opening under what is typed grows
    // the field, and the rows with it, instead of pressing the list into the closed field's box.
    void aFieldTypedInKeepsItsTextReadableWhileTheRowsScroll_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Werkstatt") << QStringLiteral("workshopField") << QStringLiteral("Pla");
        QTest::newRow("Aufgabe") << QStringLiteral("taskField") << QStringLiteral("Rep");
    }
    void aFieldTypedInKeepsItsTextReadableWhileTheRowsScroll()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        m_fixture->jobs->deliveryTargets = {thirdPartyTestNote().deliveryTarget, otherThirdPartyTarget()};
        AddJobBloc &editor = m_fixture->openStoredJob();
        CustomDialog frame(new ThirdPartyDialog(&editor));
        frame.show();
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto *rows = frame.findChild<QScrollArea *>(QStringLiteral("dialogBodyScrollArea"));
        QVERIFY2(rows && rows->isVisible(), "the dialog fits the screen: nothing here scrolls");

        CustomTextField *typedIn = field(frame, name);
        rows->ensureWidgetVisible(typedIn);
        QTest::mouseClick(typedIn->inputWidget(), Qt::LeftButton);
        QTest::keyClick(typedIn->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typedIn->inputWidget(), typed);
        QTRY_VERIFY(!openSuggestionRows(typedIn).isEmpty());
        QTRY_COMPARE(readableFieldFault(typedIn, typedIn->inputWidget()), QString());
        QCOMPARE(typedIn->text(), typed);
    }

    void theJobsPinIsKeptAndANewOneHasSixDigitsOneToEight_data()
    {
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::newRow("job has a PIN") << std::optional<qint64>(424242);
        QTest::newRow("job has none") << std::optional<qint64>();
    }

    void theJobsPinIsKeptAndANewOneHasSixDigitsOneToEight()
    {
        QFETCH(std::optional<qint64>, stored);
        AddJobBloc &editor = m_fixture->openStoredJob([&](Job &job) { job.externalAccessPin = stored; });
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        fillNewWorkshop(dialog);
        field(dialog, QStringLiteral("detailsField"))->setText(QString(300, u'y'));
        QSignalSpy done(&dialog, &ThirdPartyDialog::done);
        press(dialog, QStringLiteral("createDeliveryNoteButton"));
        QCOMPARE(done.size(), 1);
        QTRY_VERIFY(editor.state().pin.has_value());
        if (stored) {
            QCOMPARE(editor.state().pin, stored);
        } else {
            const QString digits = QString::number(*editor.state().pin);
            QCOMPARE(digits.size(), 6);
            for (QChar digit : digits)
                QVERIFY2(digit >= u'1' && digit <= u'8', qPrintable(digits));
        }
        const DeliveryNote note = *editor.state().deliveryNote;
        QCOMPARE(note.deliveryNoteId, QString());
        QCOMPARE(note.deliveryTarget.deliveryTargetId, QString());
        QCOMPARE(note.deliveryTarget.company, QStringLiteral("Platinen Profis"));
        QCOMPARE(note.goal, QStringLiteral("Reparatur"));
        QCOMPARE(note.details.size(), 300);
    }

    void deletingClearsNoteAndPinWithoutAnyCheck()
    {
        AddJobBloc &editor = m_fixture->openStoredJob([](Job &job) {
            job.deliveryNotes = {thirdPartyTestNote()};
            job.externalAccessPin = 424242;
        });
        QTRY_VERIFY(editor.state().deliveryNote.has_value());
        ThirdPartyDialog dialog(&editor);
        dialog.show();
        field(dialog, QStringLiteral("detailsField"))->setText(QString(400, u'z'));
        QSignalSpy done(&dialog, &ThirdPartyDialog::done);
        press(dialog, QStringLiteral("deleteDeliveryNoteButton"));
        QCOMPARE(done.size(), 1);
        QTRY_COMPARE(editor.state().deliveryNote, std::nullopt);
        QCOMPARE(editor.state().pin, std::nullopt);
    }
};

MORVANTIS_TEST(ThirdPartyDialogTest)
#include "third_party_dialog_test.moc"
