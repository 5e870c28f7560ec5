// The loaner dialog (assign, keep, give back) and the warning about a loaner still out.

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include "../blocs/add_job_fixture.h"
#include "components/custom_text_field.h"
#include "features/jobs/dialogs/loaner_dialogs.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace jobs;

namespace {

// The loaner tests run the dialog against an editor with a stored job and compare its field, mark
// and buttons with editor.state().loaner. A loaner can reach the editor in two ways, saved with
// the job through openStoredJob() or assigned later through ChangeData, and the dialog treats
// these differently. The warning is tested separately as a coroutine whose answer arrives in a
// callback. A changed loaner is awaited in the editor's state, whereas a value that must stay the
// same is checked after the event loop has run idle.
Loaner loanerDialogsTestLoaner(const QString &id)
{
    Loaner loaner;
    loaner.loanerId = id;
    loaner.name = QStringLiteral("Leih-iPhone ") + id;
    loaner.imei = QStringLiteral("3567") + id;
    return loaner;
}

} // namespace

class LoanerDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AddJobFixture>(); }
    // The loaner dialogs live on the test's stack and are gone by now. What may remain is the
    // window of the warning after a failed check, which is closed before the fixture goes.
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        }
        m_fixture.reset();
    }

    void givingBackIsOfferedOnlyForASavedLoaner_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no loaner") << false << false << false;
        // An assigned loaner that is not saved has not left the shop according to the stored job,
        // so there is nothing to give back.
        QTest::newRow("assigned, not saved") << false << true << false;
        QTest::newRow("saved with the job") << true << false << true;
    }

    void givingBackIsOfferedOnlyForASavedLoaner()
    {
        QFETCH(bool, saved);
        QFETCH(bool, assigned);
        QFETCH(bool, offered);
        // The change is applied to the job before it is stored and opened, so this loaner counts
        // as saved.
        AddJobBloc &editor = m_fixture->openStoredJob([&](Job &job) {
            if (saved)
                job.loaner = loanerDialogsTestLoaner(QStringLiteral("7"));
        });
        if (assigned) {
            // This one reaches only the editor's state; the stored job still has no loaner.
            editor.add(ChangeData{.loaner = loanerDialogsTestLoaner(QStringLiteral("8"))});
            QTRY_VERIFY(editor.state().loaner.has_value());
        }
        LoanerDialog dialog(&editor);
        dialog.show();
        auto *field = dialog.findChild<CustomTextField *>(QStringLiteral("loanerField"));
        const bool hasLoaner = saved || assigned;
        QCOMPARE(field->text(), hasLoaner ? editor.state().loaner->toString() : QString());
        QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("loanerChosenMark"))->isVisible(), hasLoaner);
        QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("returnLoanerButton")) != nullptr, offered);
        // Rows without the button end here, as there is nothing to click. Qt Test counts an early
        // return as passed.
        if (!offered)
            return;
        QSignalSpy done(&dialog, &LoanerDialog::done);
        QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("returnLoanerButton")), Qt::LeftButton);
        QCOMPARE(done.size(), 1);
        // The dialog reports done at once, but the editor drops the loaner through its event
        // queue.
        QTRY_COMPARE(editor.state().loaner, std::nullopt);
    }

    void typingAfterChoosingClearsTheChoiceAndSavingRemovesTheLoaner()
    {
        AddJobBloc &editor =
            m_fixture->openStoredJob([](Job &job) { job.loaner = loanerDialogsTestLoaner(QStringLiteral("7")); });
        LoanerDialog dialog(&editor);
        dialog.show();
        QVERIFY(dialog.selectedLoaner().has_value());
        auto *field = dialog.findChild<CustomTextField *>(QStringLiteral("loanerField"));
        field->focusInput();
        // One typed character is enough: the text no longer names the chosen loaner, so the choice
        // and its mark go immediately.
        QTest::keyClicks(field->inputWidget(), QStringLiteral("x"));
        QCOMPARE(dialog.selectedLoaner(), std::nullopt);
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("loanerChosenMark"))->isVisible());
        QSignalSpy done(&dialog, &LoanerDialog::done);
        // Saving without a choice is an explicit removal; it does not fall back to loaner 7 from
        // the stored job.
        QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("saveLoanerButton")), Qt::LeftButton);
        QCOMPARE(done.size(), 1);
        QTRY_COMPARE(editor.state().loaner, std::nullopt);
    }

    void savingKeepsTheChosenLoaner()
    {
        AddJobBloc &editor = m_fixture->openStoredJob();
        editor.add(ChangeData{.loaner = loanerDialogsTestLoaner(QStringLiteral("8"))});
        QTRY_VERIFY(editor.state().loaner.has_value());
        LoanerDialog dialog(&editor);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("saveLoanerButton")), Qt::LeftButton);
        // The loaner is already in the state before saving, so a waiting comparison would succeed
        // at once and prove nothing. Running until idle gives a wrong removal the chance to show.
        runUntilIdle();
        QCOMPARE(editor.state().loaner, std::optional(loanerDialogsTestLoaner(QStringLiteral("8"))));
    }

    void theWarningSaysYesOnlyForReturned_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Zurückgegeben") << QStringLiteral("loanerReturnedButton") << true;
        QTest::newRow("Nicht Zurückgegeben") << QStringLiteral("loanerNotReturnedButton") << false;
        // The empty name stands for the close icon, which the test operates by signal instead of
        // by a button lookup.
        QTest::newRow("close icon") << QString() << false;
    }

    void theWarningSaysYesOnlyForReturned()
    {
        QFETCH(QString, button);
        QFETCH(bool, expected);
        QWidget host;
        host.show();
        // Stays empty until the coroutine finishes, so that no answer yet can be told from the
        // answer false.
        std::optional<bool> answer;
        QCoro::connect(showLoanerNotReturnedDialog(&host, QStringLiteral("Leih-iPhone 7")), &host,
                       [&answer](bool returned) { answer = returned; });
        LoanerReturnedDialog *body = nullptr;
        // The body may sit below the host's window or in a top-level window of its own, so both
        // places are searched. The macro repeats the whole expression until body is set.
        QTRY_VERIFY((body = host.window()->findChild<LoanerReturnedDialog *>()) || [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if ((body = top->findChild<LoanerReturnedDialog *>()))
                    return true;
            return false;
        }());
        QVERIFY(body->findChild<QLabel *>() != nullptr);
        if (button.isEmpty()) {
            // Closing is played in two steps: the body's own signal, then a reject on each dialog
            // around it. Either way the answer has to be false.
            Q_EMIT body->cancelIconPressed();
            for (QWidget *up = body; up; up = up->parentWidget())
                if (auto *frame = qobject_cast<QDialog *>(up))
                    frame->reject();
        } else {
            QTest::mouseClick(body->findChild<QWidget *>(button), Qt::LeftButton);
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, expected);
    }
};

MORVANTIS_TEST(LoanerDialogsTest)
#include "loaner_dialogs_test.moc"
