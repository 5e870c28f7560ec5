// The real program against the test backend with the demo team: as admin an absence is approved, a
// forgotten time added, the terminal's first exit PIN set, a worker stamps in, the terminal is left with
// the PIN, and a new worker is created with a stamping PIN and a contract.
//
// With MORVANTIS_SCREENSHOT_DIR set, every screen is saved there in light and dark.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "features/scheduled_work/dialogs/approvals_dialog.h"
#include "features/scheduled_work/dialogs/edit_tracked_time_dialog.h"
#include "features/scheduled_work/dialogs/work_times_dialog.h"
#include "features/scheduled_work/screens/scheduled_work_view.h"
#include "features/time_terminal/dialogs/terminal_pin_dialog.h"
#include "features/time_terminal/dialogs/terminal_stamp_dialog.h"
#include "features/time_terminal/screens/time_terminal_screen.h"
#include "features/workers/dialogs/edit_contract_dialog.h"
#include "features/workers/screens/add_contract_screen.h"
#include "features/workers/screens/add_worker_screen.h"
#include "features/workers/screens/workers_screen.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace scheduled_work;
using namespace time_terminal;
using namespace workers;

using namespace Qt::StringLiterals;

namespace {

// Drives one long admin session through the demo program, in which each stage builds on the one
// before. Input goes in as mouse clicks and keystrokes or as direct calls on the screens, and
// every effect is then awaited in two places: the requests the test backend has recorded and the
// widgets on show. A dialog is looked up afresh by its type after the step that opens it and, in
// most stages, awaited to be gone before the next begins. The exit PIN set on the terminal's first
// run is needed again to leave it, and the new worker's e-mail address reappears in the path of
// the PIN request.
template <typename Widget> Widget *timeApprovalsTopLevel()
{
    return wholeprogram::openDialogBody<Widget>();
}

// Clears the field first, so the text replaces whatever was prefilled, then sends one key event
// per character, so validators and edit signals run as they do for a user. The field's input
// widget must be a QLineEdit, since the cast is used as it comes.
void timeApprovalsType(CustomTextField *field, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(field->inputWidget());
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

// QObject has to stay the first base class, as moc requires.
class TimeApprovalsEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshotInBothShades(widget, name); }

private Q_SLOTS:
    // Qt Test runs this before each test function and cleanup() after it, also when a check has
    // failed, so the demo is torn down even if the scenario stops halfway.
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    // A failed check returns from this function at once, so the stages after it do not run. Their
    // order matters: the terminal can only be left with the PIN set earlier, and the contract
    // belongs to the worker created just before.
    void anAdminApprovesStampsAndHires()
    {
        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        HomeBloc *homeBloc = harness().morvantis()->homeSession()->home();

        // Approvals: the open absence requests, one approved.
        homeBloc->add(HomeChangeMenu{.status = HomeStatus::scheduledWork});
        ScheduledWorkView *view = nullptr;
        // The assignment sits inside the polled expression, so the current page is read again on
        // each try until the menu change has taken effect.
        QTRY_VERIFY((view = qobject_cast<ScheduledWorkView *>(home->currentPage())));
        auto *approvalsButton = view->findChild<ContainerIconButton *>(u"approvalsButton"_s);
        // The opening bracket is part of the match, so the bare word on the button is not enough.
        QTRY_VERIFY_WITH_TIMEOUT(approvalsButton->label().startsWith(u"Anträge ("_s), 10000);
        QTest::mouseClick(approvalsButton, Qt::LeftButton);
        ApprovalsDialog *approvals = nullptr;
        QTRY_VERIFY((approvals = timeApprovalsTopLevel<ApprovalsDialog>()));
        QTRY_VERIFY_WITH_TIMEOUT(approvals->findChild<ContainerIconButton *>(u"approveButton"_s), 10000);
        grab(approvals->window(), u"approvals"_s);
        // Counted before the click and compared with one more afterwards, so exactly one new
        // review must arrive. The path also fixes which absence the first approve button belongs
        // to: if demo-v3 were no longer listed first, the wait would run out.
        const int reviews = harness().backend().requestCount("PUT", u"/vacations/demo-v3/review"_s);
        QTest::mouseClick(approvals->findChildren<ContainerIconButton *>(u"approveButton"_s).first(), Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requestCount("PUT", u"/vacations/demo-v3/review"_s), reviews + 1);
        QTest::mouseClick(approvals->findChild<QPushButton *>(u"trackedTimesTabButton"_s), Qt::LeftButton);
        QTRY_VERIFY(approvals->findChild<ContainerIconButton *>(u"approveButton"_s));
        grab(approvals->window(), u"approvals_times"_s);
        QTest::mouseClick(approvals->findChild<QToolButton *>(u"closeButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!timeApprovalsTopLevel<ApprovalsDialog>());

        // Work times: a forgotten time added for the first worker.
        QTest::mouseClick(view->findChild<ContainerIconButton *>(u"workTimesButton"_s), Qt::LeftButton);
        WorkTimesDialog *workTimes = nullptr;
        QTRY_VERIFY((workTimes = timeApprovalsTopLevel<WorkTimesDialog>()));
        QTRY_VERIFY_WITH_TIMEOUT(workTimes->workTimes().state().status == WorkTimesStatus::loaded, 10000);
        grab(workTimes->window(), u"work_times"_s);
        QTest::mouseClick(workTimes->findChild<ContainerIconButton *>(u"addWorkTimeButton"_s), Qt::LeftButton);
        EditTrackedTimeDialog *editor = nullptr;
        QTRY_VERIFY((editor = timeApprovalsTopLevel<EditTrackedTimeDialog>()));
        // Yesterday, but never in the previous month: on the 15th this gives the 14th, while on
        // the 1st it stays on the 1st.
        const QDate day = QDate::currentDate().day() > 1 ? QDate::currentDate().addDays(-1) : QDate::currentDate();
        editor->pickDate(day);
        editor->pickStartTime(QTime(6, 0));
        editor->pickEndTime(QTime(7, 0));
        // save() is called directly, not through a button, so the test itself waits until the
        // editor would allow it.
        QTRY_VERIFY(editor->canSave());
        const int created = harness().backend().requestCount("POST", u"/tracked-times"_s);
        editor->save();
        QTRY_COMPARE(harness().backend().requestCount("POST", u"/tracked-times"_s), created + 1);
        QTRY_VERIFY(!timeApprovalsTopLevel<EditTrackedTimeDialog>());
        // The backend having the time is not enough: the list behind the editor must have noted
        // the change as well, exactly once.
        QTRY_COMPARE(workTimes->workTimes().state().changeCount, 1);
        QTest::mouseClick(workTimes->findChild<QToolButton *>(u"closeButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!timeApprovalsTopLevel<WorkTimesDialog>());

        // The terminal from the settings page: the first exit PIN, a stamp, and leaving with the PIN.
        QVERIFY(tapSettingsTile(home, u"Stempel-Terminal"_s));
        TimeTerminalScreen *terminal = nullptr;
        QTRY_VERIFY((terminal = timeApprovalsTopLevel<TimeTerminalScreen>()));
        // The demo shop has two branches: the workstation is asked once which one it serves.
        const auto branchChoice = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *option = widget->findChild<QAbstractButton *>(u"allBranchesOption"_s))
                    return option;
            }
            // The cast gives both returns the same type; a bare nullptr would make the lambda's
            // return type ambiguous and fail to compile.
            return static_cast<QAbstractButton *>(nullptr);
        };
        // Waits for whichever comes first, the branch question or the first-run overlay. Without
        // this, the check below could run before the question appears, skip it and leave it
        // unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(branchChoice() || terminal->findChild<QWidget *>(u"firstRunOverlay"_s), 10000);
        if (QAbstractButton *all = branchChoice()) {
            grab(all->window(), u"terminal_branch_choice"_s);
            QTest::mouseClick(all, Qt::LeftButton);
        }
        // Needed on both paths: after an answered question the overlay may still be on its way.
        QTRY_VERIFY_WITH_TIMEOUT(terminal->findChild<QWidget *>(u"firstRunOverlay"_s), 10000);
        grab(&harness().view(), u"terminal_first_run"_s);
        timeApprovalsType(terminal->findChild<CustomTextField *>(u"newExitPinField"_s), u"2468"_s);
        timeApprovalsType(terminal->findChild<CustomTextField *>(u"repeatExitPinField"_s), u"2468"_s);
        QTest::mouseClick(terminal->findChild<ContainerIconButton *>(u"setExitPinButton"_s), Qt::LeftButton);
        // An absolute count works here because no earlier step sends an exit PIN.
        QTRY_COMPARE(harness().backend().requestCount("PUT", u"/time-terminal/exit-pin"_s), 1);
        QTRY_VERIFY(!terminal->findChild<QWidget *>(u"firstRunOverlay"_s));
        grab(&harness().view(), u"terminal"_s);

        // The tiles share one object name, so the worker is picked by the tile's email property;
        // the pointer stays null if none matches.
        QAbstractButton *jonasTile = nullptr;
        for (auto *tile : terminal->findChildren<QAbstractButton *>(u"employeeTile"_s)) {
            if (tile->property("email").toString() == u"jonas.becker@handyklinik-mitte.de"_s)
                jonasTile = tile;
        }
        QVERIFY(jonasTile);
        QTest::mouseClick(jonasTile, Qt::LeftButton);
        TerminalStampDialog *stamp = nullptr;
        QTRY_VERIFY((stamp = timeApprovalsTopLevel<TerminalStampDialog>()));
        // Each key is found by its digit, so 1 is the widget named terminal-numpad-1. The PIN is
        // entered before the action is chosen.
        for (const QString &key : {u"1"_s, u"2"_s, u"3"_s, u"4"_s})
            QTest::mouseClick(stamp->findChild<QAbstractButton *>(u"terminal-numpad-"_s + key), Qt::LeftButton);
        grab(stamp->window(), u"terminal_stamp"_s);
        QTest::mouseClick(stamp->findChild<ContainerIconButton *>(u"action-start"_s), Qt::LeftButton);
        QTRY_COMPARE(stamp->phase(), TerminalStampDialog::Phase::success);
        grab(stamp->window(), u"terminal_stamp_success"_s);
        QTest::mouseClick(stamp->findChild<QToolButton *>(u"closeButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!timeApprovalsTopLevel<TerminalStampDialog>());
        // Read only once the success phase has been seen, because first() needs a recorded
        // request.
        const Json stamped = harness().backend().requests("POST", u"/time-terminal/stamp"_s).first().json();
        QVERIFY(stamped["action"] == "start");

        // Asking to leave does not close the terminal yet; it brings up the overlay that wants the
        // PIN.
        terminal->requestLeave();
        QTRY_VERIFY(terminal->findChild<QWidget *>(u"exitPinOverlay"_s));
        timeApprovalsType(terminal->findChild<CustomTextField *>(u"exitPinField"_s), u"2468"_s);
        grab(&harness().view(), u"terminal_exit"_s);
        // Becomes null when the screen is destroyed, which the plain pointer cannot show. It has
        // to be set before the click, and terminal must not be used after it.
        QPointer<TimeTerminalScreen> guardTerminal(terminal);
        QTest::mouseClick(terminal->findChild<ContainerIconButton *>(u"confirmExitButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!guardTerminal, 10000);

        // A new worker with a stamping PIN and a contract.
        homeBloc->add(HomeChangeMenu{.status = HomeStatus::workers});
        WorkersScreen *workers = nullptr;
        QTRY_VERIFY((workers = qobject_cast<WorkersScreen *>(home->currentPage())));
        // The exact number ties this step to the demo data: a worker more or less there has to be
        // matched here.
        QTRY_VERIFY_WITH_TIMEOUT(workers->recordCount() == 25, 10000);
        grab(&harness().view(), u"workers"_s);
        workers->addElement(std::nullopt);
        AddWorkerScreen *editor2 = nullptr;
        QTRY_VERIFY((editor2 = timeApprovalsTopLevel<AddWorkerScreen>()));
        timeApprovalsType(editor2->field(u"firstNameField"_s), u"Nina"_s);
        timeApprovalsType(editor2->field(u"lastNameField"_s), u"Neu"_s);
        timeApprovalsType(editor2->field(u"emailField"_s), u"nina.neu@handyklinik-mitte.de"_s);
        timeApprovalsType(editor2->field(u"passwordField"_s), u"Sicher!2024"_s);
        Branch mitte;
        mitte.branchNumber = 1;
        mitte.name = u"Mitte"_s;
        editor2->chooseBranch(mitte);
        grab(&harness().view(), u"worker_editor"_s);
        editor2->save();
        QTRY_COMPARE(harness().backend().requestCount("POST", u"/users"_s), 1);
        // The creating request must not carry this key at all, not even as false; the PIN travels
        // in a request of its own further down.
        QVERIFY(!harness().backend().requests("POST", u"/users"_s).first().json().contains("has_terminal_pin"));

        QAbstractButton *setPin = nullptr;
        // The same editor stays open after saving, and the PIN can be set from it once this button
        // is there.
        QTRY_VERIFY_WITH_TIMEOUT((setPin = editor2->findChild<QAbstractButton *>(u"setPinButton"_s)), 10000);
        QTest::mouseClick(setPin, Qt::LeftButton);
        TerminalPinDialog *pinDialog = nullptr;
        QTRY_VERIFY((pinDialog = timeApprovalsTopLevel<TerminalPinDialog>()));
        timeApprovalsType(pinDialog->pinField(), u"4711"_s);
        timeApprovalsType(pinDialog->repeatField(), u"4711"_s);
        grab(pinDialog->window(), u"worker_pin_dialog"_s);
        pinDialog->save();
        // The path holds the e-mail address typed into the editor above, so the two must be
        // changed together.
        QTRY_COMPARE(harness().backend().requestCount("PUT", u"/users/nina.neu@handyklinik-mitte.de/terminal-pin"_s),
                     1);
        // Shows that the editor itself has taken note of the new PIN, beyond the request having
        // been sent.
        QTRY_VERIFY(editor2->findChild<QAbstractButton *>(u"removePinButton"_s));

        QTest::mouseClick(editor2->findChild<QAbstractButton *>(u"contractsButton"_s), Qt::LeftButton);
        AddContractScreen *contracts = nullptr;
        QTRY_VERIFY((contracts = timeApprovalsTopLevel<AddContractScreen>()));
        QTest::mouseClick(contracts->findChild<QAbstractButton *>(u"addContractButton"_s), Qt::LeftButton);
        EditContractDialog *contract = nullptr;
        QTRY_VERIFY((contract = timeApprovalsTopLevel<EditContractDialog>()));
        timeApprovalsType(contract->field(u"hoursField"_s), u"30"_s);
        // Typed with a decimal comma, as a German user would enter it.
        timeApprovalsType(contract->field(u"wageField"_s), u"15,5"_s);
        timeApprovalsType(contract->field(u"vacationField"_s), u"28"_s);
        grab(contract->window(), u"contract_dialog"_s);
        contract->save();
        QTRY_COMPARE(harness().backend().requestCount("POST", u"/work-contracts"_s), 1);
        // The request alone does not prove the list was refreshed, so the contract's card is
        // awaited too.
        QTRY_VERIFY_WITH_TIMEOUT(contracts->findChild<QWidget *>(u"activeContractCard"_s), 10000);
        grab(&harness().view(), u"contracts"_s);
    }
};

// The moc include that follows is required because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing.
MORVANTIS_TEST(TimeApprovalsEndToEndTest)
#include "time_approvals_end_to_end_test.moc"
