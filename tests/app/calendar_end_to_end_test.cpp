// The real program against the test backend with the demo shop: an appointment is clicked into a slot
// of the week, the week is turned, a maintenance contract is saved and a branch is geocoded; Escape in
// the appointment dialog over the job's calendar asks before it drops what was typed and closes that
// dialog alone.
//
// With MORVANTIS_SCREENSHOT_DIR set, the week, the dialog and the editors are saved there.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "features/branches/screens/add_branch_screen.h"
#include "features/branches/screens/branches_screen.h"
#include "features/calendar/dialogs/edit_event_dialog.h"
#include "features/calendar/screens/calendar_event_widget.h"
#include "features/calendar/screens/calendar_view.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/maintenances/screens/add_maintenance_screen.h"
#include "features/maintenances/screens/maintenances_screen.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace customers;
using namespace jobs;

using namespace branches;
using namespace calendar;
using namespace home;
using namespace maintenances;

using namespace Qt::StringLiterals;

// Steers the running program through its own widgets and judges each step by the windows that are
// showing and the requests the test backend has recorded. Every test signs in anew, switches pages
// by sending menu events to the home bloc and then polls for the resulting widget, since pages,
// dialogs and requests turn up only while the event loop runs. Widget pointers are mostly assigned
// inside the polled condition, so the code after it runs only once they are set. A later step
// often relies on what an earlier one stored or opened, so the order within a test matters.
// QObject has to stay the first base class for moc.
class CalendarEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    void grab(const QString &name) { wholeprogram::screenshot(&harness().view(), name); }

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, also after a failed one. The
    // tests compare exact request counts, so each has to start with a backend that has recorded
    // none of these requests yet.
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    void anAppointmentAContractAndABranch()
    {
        HomeScreen *home = signInToDemo();
        // A failing QVERIFY returns from the test function, so a null home is never dereferenced
        // below.
        QVERIFY(home);

        // The calendar: a tap on Thursday 14:00 opens the appointment dialog; saving stores it.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::calendar});
        CalendarView *calendar = nullptr;
        // The menu event does not hand back a page. The cast gives null while another page is
        // still current, and the macro evaluates the assignment again until it yields the
        // calendar.
        QTRY_VERIFY((calendar = qobject_cast<CalendarView *>(home->currentPage())));
        QTRY_VERIFY(calendar->weekView());
        CalendarEventWidget *week = calendar->weekView();
        // Tiles show that the week's appointments have arrived; without this wait the screenshot
        // could show an empty week.
        QTRY_VERIFY(!week->tiles().isEmpty());
        grab(u"calendar_week"_s);
        // Columns count from Monday as 0, so (3, 14) is Thursday at 14:00. The centre of the slot
        // keeps the tap away from its neighbours.
        week->tapAt(week->geometry().slotRect(3, 14).center(), false);
        EditEventDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = wholeprogram::openDialogBody<EditEventDialog>()));
        dialog->findChild<CustomTextField *>(u"titleField"_s)->setText(u"Displaytausch"_s);
        dialog->findChild<CustomTextField *>(u"emailField"_s)->setText(u"kunde@example.de"_s);
        grab(u"appointment_dialog"_s);
        dialog->save();
        QTRY_COMPARE(harness().backend().requests("POST", u"/calendar-events"_s).size(), 1);
        // The reload after the save may arrive after the next week's request: the next week is asked for,
        // whichever comes last.
        const QDate savedMonday = week->shownMonday();
        week->tapAt(week->geometry().nextArrowRect().center(), false);
        // The new Monday may be read only after the week has turned. Read too early, it would
        // still be the old one, and the check below could be met by the request of the week
        // already shown.
        QTRY_VERIFY(week->shownMonday() > savedMonday);
        const QDate nextMonday = week->shownMonday();
        QTRY_VERIFY(receivedWithQuery(harness().backend(), "GET", u"/calendar-events"_s, u"start"_s,
                                      nextMonday.toString(u"yyyy-MM-dd"_s) + u" 00:00:00.000"_s));

        // A maintenance contract: the first of the list, saved again.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::maintenance});
        MaintenancesScreen *maintenances = nullptr;
        QTRY_VERIFY((maintenances = qobject_cast<MaintenancesScreen *>(home->currentPage())));
        // The page exists before its records do; row 0 can be opened only once the list has at
        // least one.
        QTRY_VERIFY(maintenances->recordCount() > 0);
        grab(u"maintenance_list"_s);
        maintenances->addElement(0);
        AddMaintenanceScreen *editor = nullptr;
        QTRY_VERIFY((editor = harness().view().findChild<AddMaintenanceScreen *>()));
        // The filled customer field is the sign that the contract has reached the editor. Only
        // then does saving send back a loaded record.
        QTRY_VERIFY(!editor->findChild<CustomTextField *>(u"customerField"_s)->text().isEmpty());
        grab(u"maintenance_editor"_s);
        editor->save();
        // A PUT to the record's own path shows that the existing contract was updated and not
        // created a second time. It also ties row 0 of the list to demo-m1.
        QTRY_COMPARE(harness().backend().requests("PUT", u"/maintenances/demo-m1"_s).size(), 1);

        // A branch: its coordinates looked up from its address.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::branches});
        BranchesScreen *branches = nullptr;
        QTRY_VERIFY((branches = qobject_cast<BranchesScreen *>(home->currentPage())));
        // Both branches must be listed, because index 1 below is the second and last of them.
        QTRY_COMPARE(branches->recordCount(), 2);
        branches->addElement(1);
        AddBranchScreen *branch = nullptr;
        QTRY_VERIFY((branch = harness().view().findChild<AddBranchScreen *>()));
        branch->geocode();
        // The field holds display text with a decimal comma, so latitude 52.5076 is expected as
        // "52,5076". The branch is not saved here; the lookup alone has to fill the field.
        QTRY_COMPARE(branch->findChild<CustomTextField *>(u"latitudeField"_s)->text(), u"52,5076"_s);
        grab(u"branch_editor"_s);
    }

    // The job's "Termin erstellen" opens its calendar, and a tap on a slot the appointment dialog over
    // it. Escape there asks before it drops what was typed and keeps both dialogs while it asks; once
    // the appointment dialog has closed, the calendar that was opened for it closes too.
    void escapeInTheJobsAppointmentDialogAsksBeforeDroppingWhatWasTyped()
    {
        HomeScreen *home = signInToDemo();
        QVERIFY(home);
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::jobs});
        QTRY_VERIFY(home->findChild<QWidget *>(u"addButton"_s));
        // The route is a coroutine whose end is not waited for. The empty callback is bound to
        // home, and the test watches for the editor to appear instead.
        QCoro::connect(entryPoints().routeToJob(home->findChild<QWidget *>(u"addButton"_s),
                                                JobRouteRequest{.jobNumber = u"120002"_s}),
                       home, [] {});
        AddJobScreen *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = harness().view().findChild<AddJobScreen *>()) && editor->isVisible(), 10000);
        // A visible editor may still be loading, so both the job and the loaded status are
        // required before its buttons are used.
        QTRY_VERIFY_WITH_TIMEOUT(editor->bloc()->state().job && editor->bloc()->state().status == AddJobStatus::loaded,
                                 10000);
        // Finds the job's calendar by its content: a visible top-level window with a CalendarView
        // somewhere inside. Closed but not yet deleted dialogs are skipped. The main window would
        // match too if it showed the calendar page, so this test must stay off that page.
        const auto calendarDialog = []() -> QWidget * {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->findChild<CalendarView *>())
                    return top;
            }
            return nullptr;
        };
        // Walks from the job to an open appointment dialog and gives null as soon as one step does
        // not come in time. It uses qWaitFor because the QTRY macros return without a value, which
        // a lambda returning a pointer cannot do; callers therefore check the result with QVERIFY.
        const auto openAppointment = [&]() -> EditEventDialog * {
            QWidget *action = nullptr;
            if (!QTest::qWaitFor([&] {
                    return (action = editor->findChild<QWidget *>(u"appointmentActionButton"_s)) && action->isVisible();
                }))
                return nullptr;
            QTest::mouseClick(action, Qt::LeftButton);
            QWidget *calendar = nullptr;
            CalendarView *view = nullptr;
            if (!QTest::qWaitFor([&] {
                    // The conditions run from left to right, so the view is looked up only in a
                    // calendar that was found. The week must be visible before its slot geometry
                    // is used for the tap.
                    return (calendar = calendarDialog()) && (view = calendar->findChild<CalendarView *>()) &&
                           view->weekView() && view->weekView()->isVisible();
                }))
                return nullptr;
            CalendarEventWidget *week = view->weekView();
            week->tapAt(week->geometry().slotRect(3, 14).center(), false);
            EditEventDialog *dialog = nullptr;
            if (!QTest::qWaitFor([&] { return (dialog = wholeprogram::openDialogBody<EditEventDialog>()) != nullptr; }))
                return nullptr;
            return dialog;
        };
        // Gives null while no question is open, so the same call serves to wait for the question,
        // to wait for its end and to check that none was asked.
        const auto question = [] {
            return qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s));
        };

        // Untouched, Escape closes the appointment dialog at once, and with it the job's calendar.
        EditEventDialog *appointment = openAppointment();
        QVERIFY(appointment);
        // Closing may hide the window or delete it. QPointer turns null on deletion, so "gone or
        // not visible" can be asked below without touching a dead object.
        QPointer<QWidget> frame = appointment->window();
        QTRY_VERIFY(QApplication::activeWindow() == frame);
        // The key goes to the widget with the focus, as a real key press would, and to the window
        // itself when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame.data(), Qt::Key_Escape);
        QTRY_VERIFY(!frame || !frame->isVisible());
        QVERIFY(!question());
        QTRY_VERIFY(!calendarDialog());
        QVERIFY(editor->isVisible());

        // Typed into, Escape asks first and closes nothing; "Weiter bearbeiten" keeps the text.
        appointment = openAppointment();
        QVERIFY(appointment);
        frame = appointment->window();
        // This plain pointer is used only while the calendar has to stay open. After the discard
        // further down, calendarDialog() is asked anew instead.
        QWidget *calendar = calendarDialog();
        QVERIFY(calendar);
        auto *title = appointment->findChild<CustomTextField *>(u"titleField"_s);
        QTRY_VERIFY(title->inputWidget()->hasFocus());
        // The title may already hold text, so the typed part starts with a space and only the end
        // is checked. The whole text is kept in typed to be compared after the question.
        QTest::keyClicks(title->inputWidget(), u" Displaytausch"_s);
        const QString typed = title->text();
        QVERIFY(typed.endsWith(u" Displaytausch"_s));
        QTest::keyClick(title->inputWidget(), Qt::Key_Escape);
        QDialog *ask = nullptr;
        QTRY_VERIFY((ask = question()));
        QCOMPARE(ask->findChild<QLabel *>(u"headingLabel"_s)->text(), u"Änderungen verwerfen?"_s);
        QVERIFY(ask->findChild<QLabel *>(u"explanationLabel"_s)->text().contains(u"den Dialog schließen"_s));
        QVERIFY(frame && frame->isVisible());
        QVERIFY(calendar->isVisible());
        wholeprogram::screenshot(ask, u"appointment_discard_question"_s);
        QTest::mouseClick(ask->findChild<QWidget *>(u"keepEditingButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!question());
        // Lets pending events run first, so that a close still waiting in the queue would show in
        // the plain checks that follow.
        runUntilIdle();
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(title->text(), typed);
        QVERIFY(calendar->isVisible());

        // Escape again and "Verwerfen": nothing is stored, and the calendar goes with its appointment.
        QTRY_VERIFY(title->inputWidget()->hasFocus());
        QTest::keyClick(title->inputWidget(), Qt::Key_Escape);
        // The first question is gone, so the pointer has to be fetched again before its button is
        // clicked.
        QTRY_VERIFY((ask = question()));
        QTest::mouseClick(ask->findChild<QWidget *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!frame || !frame->isVisible());
        QTRY_VERIFY(!calendarDialog());
        QVERIFY(editor->isVisible());
        // Covers both rounds so far, the untouched and the discarded one. With no request up to
        // here, the single one expected after saving can only come from the third appointment.
        QVERIFY(harness().backend().requests("POST", u"/calendar-events"_s).isEmpty());

        // Saved, the appointment is stored and both dialogs close, back to the job.
        appointment = openAppointment();
        QVERIFY(appointment);
        title = appointment->findChild<CustomTextField *>(u"titleField"_s);
        QTRY_VERIFY(title->inputWidget()->hasFocus());
        QTest::keyClicks(title->inputWidget(), u"Displaytausch"_s);
        appointment->findChild<CustomTextField *>(u"emailField"_s)->setText(u"kunde@example.de"_s);
        QTest::mouseClick(appointment->findChild<QWidget *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requests("POST", u"/calendar-events"_s).size(), 1);
        QTRY_VERIFY(!calendarDialog());
        QVERIFY(editor->isVisible());
    }

    // Follows one person's data from the appointment dialog into the customer editor, to the
    // backend and back into the appointment, then goes from a contract to a job in the same
    // session.
    void anAppointmentCreatesItsCustomerAndAContractItsJob()
    {
        HomeScreen *home = signInToDemo();
        QVERIFY(home);
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::calendar});
        CalendarView *calendar = nullptr;
        QTRY_VERIFY((calendar = qobject_cast<CalendarView *>(home->currentPage())));
        QTRY_VERIFY(calendar->weekView());
        CalendarEventWidget *week = calendar->weekView();
        QTRY_VERIFY(!week->tiles().isEmpty());
        // Wednesday at 10:00, with columns counted from Monday as 0.
        week->tapAt(week->geometry().slotRect(2, 10).center(), false);
        EditEventDialog *dialog = nullptr;
        // The lambda is called anew at each poll. It stops at the first window that contains the
        // dialog, so a later window without one cannot set the pointer back to null.
        QTRY_VERIFY([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if ((dialog = widget->findChild<EditEventDialog *>()))
                    return true;
            return false;
        }());
        dialog->findChild<CustomTextField *>(u"titleField"_s)->setText(u"Akkutausch"_s);
        dialog->findChild<CustomTextField *>(u"emailField"_s)->setText(u"lena.vogt@example.de"_s);
        dialog->findChild<CustomTextField *>(u"firstNameField"_s)->setText(u"Lena"_s);
        dialog->findChild<CustomTextField *>(u"lastNameField"_s)->setText(u"Vogt"_s);

        // "Kunde aus Termin erstellen": the customer editor opens with the appointment's data.
        QTest::mouseClick(dialog->findChild<QWidget *>(u"createCustomerButton"_s), Qt::LeftButton);
        AddCustomerScreen *editor = nullptr;
        QTRY_VERIFY((editor = harness().view().findChild<AddCustomerScreen *>()));
        QTRY_VERIFY(editor->isVisible());
        // The dialog is hidden, not destroyed, while the customer editor is open. The test keeps
        // using its pointer afterwards, to see it return and to save it.
        QVERIFY(!dialog->window()->isVisible());
        QCOMPARE(editor->findChild<CustomTextField *>(u"lastNameField"_s)->text(), u"Vogt"_s);
        QCOMPARE(editor->findChild<CustomTextField *>(u"firstNameField"_s)->text(), u"Lena"_s);
        editor->findChild<ContainerIconButton *>(u"saveButton"_s)->click();
        QTRY_COMPARE(harness().backend().requests("POST", u"/customers"_s).size(), 1);

        // Saved, the editor closes; the dialog comes back and the appointment gets the new customer.
        QTRY_VERIFY(dialog->window()->isVisible());
        const std::vector<Json> customers = harness().backend().records(u"customers"_s);
        // The iterator points into the local copy of the records, which therefore has to live
        // until the last use of created.
        const auto created = std::find_if(customers.cbegin(), customers.cend(), [](const Json &customer) {
            return customer.value("last_name", "") == "Vogt";
        });
        // Must come before created is dereferenced: without a match it is the end iterator.
        QVERIFY(created != customers.cend());
        dialog->save();
        QTRY_COMPARE(harness().backend().requests("POST", u"/calendar-events"_s).size(), 1);
        const Json event = harness().backend().requests("POST", u"/calendar-events"_s).first().json();
        // The test typed no customer number anywhere, so a match with the stored record shows that
        // the appointment took it over from the newly saved customer.
        QVERIFY(event.value("customer_number", Json()) == created->value("customer_number", Json()));
        QVERIFY(event.value("last_name", "") == "Vogt");

        // "Wartung durchführen" on a contract opens the job editor.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::maintenance});
        MaintenancesScreen *maintenances = nullptr;
        QTRY_VERIFY((maintenances = qobject_cast<MaintenancesScreen *>(home->currentPage())));
        QTRY_VERIFY(maintenances->recordCount() > 0);
        maintenances->addElement(0);
        AddMaintenanceScreen *contract = nullptr;
        QTRY_VERIFY((contract = harness().view().findChild<AddMaintenanceScreen *>()));
        QTRY_VERIFY(contract->findChild<QWidget *>(u"performMaintenanceButton"_s)->isVisible());
        contract->findChild<ContainerIconButton *>(u"performMaintenanceButton"_s)->click();
        AddJobScreen *job = nullptr;
        QTRY_VERIFY((job = harness().view().findChild<AddJobScreen *>()));
        // The job editor fills in after it appears, so the field is polled. Any customer text will
        // do; which one is not compared.
        QTRY_VERIFY(!job->findChild<CustomTextField *>(u"customerField"_s)->text().isEmpty());
    }
};

// The Q_OBJECT class is defined in this .cpp file, so the moc output is included below, after the
// complete class.
MORVANTIS_TEST(CalendarEndToEndTest)
#include "calendar_end_to_end_test.moc"
