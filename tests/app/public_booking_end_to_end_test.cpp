// The real program against the test backend with the demo shop, started on a public location: a
// customer books a free slot after another one was taken meanwhile, the booking form uses the room its
// dialog has, and an outside workshop signs in with a job number holding a slash.
//
// With MORVANTIS_SCREENSHOT_DIR set, every page and dialog is saved there, light and dark.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/theme.h"
#include "features/outside_workshop/blocs/outside_workshop_bloc.h"
#include "features/outside_workshop/screens/outside_workshop_job.h"
#include "features/outside_workshop/screens/outside_workshop_login.h"
#include "features/public_calendar/blocs/public_calendar_bloc.h"
#include "features/public_calendar/dialogs/book_timeslot_dialog.h"
#include "features/public_calendar/screens/public_calendar.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/run_until_idle.h"
#include "support/shown_whole.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

using namespace public_calendar;
using namespace outside_workshop;

using namespace Qt::StringLiterals;

// Drives the program through its own widgets and then checks two sides: what the page or dialog
// shows, and what the test backend received or stored. A test starts the harness at a location,
// waits for the page to appear, works it with clicks and keys, and compares the outcome. Pages
// load on the event loop, so results are awaited with the QTRY macros before widgets are used.
// `init` and `cleanup` run around every data row, which gives each run a fresh demo shop and no
// dialog from the one before.
class PublicBookingEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    void grab(const QString &name, QWidget *widget = nullptr)
    {
        // Without a widget the program's whole view is taken; a dialog has to be passed to get a
        // picture of itself.
        wholeprogram::screenshot(widget ? widget : &harness().view(), u"public_"_s + name);
    }

    static QDialog *bookingDialog()
    {
        // The cast gives null for a missing frame as well as for one that is not a dialog, so
        // callers use the result both to wait for opening and to wait for closing.
        return qobject_cast<QDialog *>(wholeprogram::openFrame(u"bookTimeslotDialogFrame"_s));
    }

    QStringList slotTitles(PublicCalendar *page)
    {
        QStringList titles;
        // The cards are searched anew on each call, so a QTRY macro around this sees cards that
        // arrive later. The list has one title per card, and its size serves as the card count.
        for (auto *card : page->findChildren<PublicCalendarSlotCard *>())
            titles << card->title();
        return titles;
    }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup()
    {
        // A failed check returns from the test at once and may leave its dialog open. Dialogs are
        // top-level widgets, so they are looked for here and deleted before the demo program is
        // torn down.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(top))
                delete top;
        }
        tearDownDemo();
        // The theme is one instance for the whole process; without the reset, changes made to it
        // in one run would reach the next.
        Theme::instance().reset();
    }

    void aCustomerBooksAFreeSlotAfterAnotherWasTaken_data()
    {
        // Qt Test pairs this function with the test by its `_data` suffix. The rows fill the
        // `dark` column that QFETCH reads, and the test runs once per row.
        wholeprogram::lightAndDarkRows(wholeprogram::DarkRun::forScreenshots);
    }
    void aCustomerBooksAFreeSlotAfterAnotherWasTaken()
    {
        QFETCH(bool, dark);
        // The branch in the address is the one the seeded event below carries and the one the
        // stored booking must have at the end.
        harness().start({1280, 860},
                        {u"morvantis"_s, u"/frontend/calendar/store/%1?branch=1"_s.arg(m_demo.shopNumber)});
        PublicCalendar *page = nullptr;
        // The assignment is repeated until the page is found, so the pointer is set for the lines
        // that follow. The inner parentheses mark it as an assignment, not a comparison.
        QTRY_VERIFY((page = harness().view().findChild<PublicCalendar *>()));
        QTRY_VERIFY(page->findChild<QLabel *>(u"greetingLabel"_s)->text().contains(u"Handyklinik Mitte"_s));
        wholeprogram::useShade(dark);
        QTRY_COMPARE(page->bloc()->state().status, PublicCalendarStatus::loaded);
        grab(u"01_this_week"_s);

        // Next week's periods all lie ahead, whatever today is.
        QTest::mouseClick(page->findChild<QToolButton *>(u"nextWeekButton"_s), Qt::LeftButton);
        QTRY_COMPARE(page->bloc()->state().status, PublicCalendarStatus::loaded);
        // Two cards are the least this test can work with: the first slot gets taken by someone
        // else, the second is booked.
        QTRY_VERIFY(slotTitles(page).size() >= 2);
        QCOMPARE(page->findChild<QLabel *>(u"weeksAheadLabel"_s)->text(), u"Termine in der nächsten Woche"_s);
        grab(u"02_next_week"_s);

        const QList<PublicCalendarSlotCard *> cards = page->findChildren<PublicCalendarSlotCard *>();
        // Both slots are copied, so their times can be used later without relying on these card
        // widgets still being there.
        const PublicCalendarTimeSlot taken = cards.at(0)->slot();
        const PublicCalendarTimeSlot free = cards.at(1)->slot();
        QTest::mouseClick(cards.at(0), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = bookingDialog()));
        auto *body = dialog->findChild<BookTimeslotDialog *>();
        // One list serves both attempts and the check between them, so the text compared after the
        // refusal is exactly what was typed.
        const QList<std::pair<QString, QString>> typed{{u"titleField"_s, u"Akku tauschen"_s},
                                                       {u"descriptionField"_s, u"Akku schwach nach zwei Jahren"_s},
                                                       {u"emailField"_s, u"lea.sommer@example.de"_s},
                                                       {u"firstNameField"_s, u"Lea"_s},
                                                       {u"lastNameField"_s, u"Sommer"_s}};
        // Keys go to the inner input widget, which is the one that edits the text, not to the
        // field around it.
        for (const auto &[name, text] : typed)
            QTest::keyClicks(body->findChild<CustomTextField *>(name)->inputWidget(), text);
        grab(u"03_dialog"_s, dialog);

        // Someone else books the same slot meanwhile.
        harness().backend().seed(u"calendar-events"_s,
                                 {{"calendar_event_id", "taken-meanwhile"},
                                  {"title", "Telefonische Buchung"},
                                  {"category", "MANUAL"},
                                  {"confirmed", true},
                                  {"start_time", taken.startTime.toString(Qt::ISODate).toStdString()},
                                  {"end_time", taken.endTime.toString(Qt::ISODate).toStdString()},
                                  {"branch_number", 1}});
        // The event went straight into the backend, past the page, so the dialog still offers the
        // slot and the request is really sent. The refusal comes from the backend; the count of
        // two POSTs further down confirms it.
        QTest::mouseClick(body->findChild<ContainerIconButton *>(u"bookButton"_s), Qt::LeftButton);
        FlushBar *bar = nullptr;
        QTRY_VERIFY((bar = harness().view().findChild<FlushBar *>()));
        // The message joins a general sentence with the backend's reason in parentheses, and both
        // parts must arrive.
        QCOMPARE(bar->message(),
                 u"Beim Laden der Termine ist ein Fehler aufgetreten. (Dieser Termin ist nicht mehr verfügbar.)"_s);
        // A refusal must not cost the customer the form: the dialog stays open and each typed
        // field keeps its text.
        QVERIFY(bookingDialog());
        for (const auto &[name, text] : typed)
            QCOMPARE(body->findChild<CustomTextField *>(name)->text(), text);
        grab(u"04_taken"_s);
        QTest::mouseClick(body->findChild<QToolButton *>(u"closeButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!bookingDialog());

        // The cards are fetched again instead of reusing the old pointers. Index 1 must still be
        // the slot kept in `free`: had the first card gone from the list, index 1 would be the
        // slot after it, and the start time compared at the end would differ.
        QTest::mouseClick(page->findChildren<PublicCalendarSlotCard *>().at(1), Qt::LeftButton);
        QTRY_VERIFY((dialog = bookingDialog()));
        // The second dialog has a body of its own; the earlier `body` belonged to the closed one.
        body = dialog->findChild<BookTimeslotDialog *>();
        for (const auto &[name, text] : typed)
            QTest::keyClicks(body->findChild<CustomTextField *>(name)->inputWidget(), text);
        QTest::mouseClick(body->findChild<ContainerIconButton *>(u"bookButton"_s), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QWidget *>(u"bookedView"_s)->isVisible());
        QTRY_VERIFY(!bookingDialog());
        // The refusal's message has to be gone before the picture is taken, and a second refusal
        // would show up here as well.
        QTRY_VERIFY(!harness().view().findChild<FlushBar *>());
        grab(u"05_booked"_s);

        const QString path = u"/calendar-events/public/%1"_s.arg(m_demo.shopNumber);
        const QList<BackendRequest> posts = harness().backend().requests("POST", path);
        QCOMPARE(posts.size(), 2);
        for (const BackendRequest &post : posts) {
            // Customers book without signing in, so neither attempt may carry a session token. The
            // branch must not travel in the query either; it is checked on the stored record
            // instead.
            QVERIFY(!post.hasHeader("authorization"));
            QVERIFY(post.query.isEmpty());
        }
        std::optional<Json> booked;
        for (const Json &entry : harness().backend().records(u"calendar-events"_s)) {
            // The title tells the customer's booking from the event seeded above, which has
            // another one.
            if (entry.value("title", std::string()) == "Akku tauschen")
                booked = entry;
        }
        QVERIFY(booked);
        QCOMPARE(booked->value("category", std::string()), std::string("PUBLIC"));
        QCOMPARE(booked->value("email", std::string()), std::string("lea.sommer@example.de"));
        QCOMPARE(booked->value("branch_number", 0), 1);
        // The stored text is parsed back into a date and compared as a point in time, so the zone
        // or the number of decimals it was written with makes no difference.
        QCOMPARE(QDateTime::fromString(QString::fromStdString(booked->value("start_time", std::string())),
                                       Qt::ISODateWithMs),
                 free.startTime.toLocalTime());
    }

    // On a 1280×720 screen the booking form is higher than the dialog may be: its fields fill the dialog
    // down to "Buchen", with no empty strip below, and the wheel over them brings the last one in.
    void theBookingDialogShowsItsFieldsInAllItsRoom()
    {
        harness().start({1280, 720},
                        {u"morvantis"_s, u"/frontend/calendar/store/%1?branch=1"_s.arg(m_demo.shopNumber)});
        const QRect screen = harness().view().screen()->availableGeometry();
        // The limits below, such as the least dialog height, are meant for exactly this screen; on
        // a larger one the form might fit without scrolling.
        QCOMPARE(screen.size(), QSize(1280, 720));
        PublicCalendar *page = nullptr;
        QTRY_VERIFY((page = harness().view().findChild<PublicCalendar *>()));
        QTRY_COMPARE(page->bloc()->state().status, PublicCalendarStatus::loaded);
        QTest::mouseClick(page->findChild<QToolButton *>(u"nextWeekButton"_s), Qt::LeftButton);
        QTRY_COMPARE(page->bloc()->state().status, PublicCalendarStatus::loaded);
        QTRY_VERIFY(!slotTitles(page).isEmpty());
        QTest::mouseClick(page->findChildren<PublicCalendarSlotCard *>().at(0), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = bookingDialog()));
        auto *body = dialog->findChild<BookTimeslotDialog *>();
        const auto onScreen = [screen](const QWidget *widget) {
            return shownWholeOn(widget, screen);
        };
        auto *book = body->findChild<ContainerIconButton *>(u"bookButton"_s);
        // The dialog is first placed and then resized, so wait until its whole frame, title bar
        // included, and the button lie on the screen.
        QTRY_VERIFY(screen.contains(dialog->frameGeometry()) && onScreen(book));
        // Laid out to the screen once the frame has measured its body.
        runUntilIdle();
        QVERIFY(onScreen(body->findChild<QLabel *>(u"bookingHeadingLabel"_s)));
        // "Buchen" closes the dialog's surface; the fields reach down to it.
        const auto belowBook = [body, book] {
            // Both lower edges are turned into global coordinates because the button may sit
            // several widgets deep. With the body ending at y = 700 and the button at 680, the
            // result is 20 and passes; 40 would mean an empty strip.
            return body->mapToGlobal(QPoint(0, body->height())).y() - book->mapToGlobal(QPoint(0, book->height())).y();
        };
        QVERIFY2(belowBook() <= 30, qPrintable(QString::number(belowBook())));
        QVERIFY(onScreen(body->findChild<CustomTextField *>(u"titleField"_s)));
        QVERIFY(onScreen(body->findChild<CustomTextField *>(u"descriptionField"_s)));
        // At least 720 - 40 = 680 pixels high: a form that needs scrolling must not sit in a
        // dialog that leaves room unused.
        QVERIFY2(dialog->frameGeometry().height() >= screen.height() - 40,
                 qPrintable(QString::number(dialog->frameGeometry().height())));
        grab(u"booking_dialog"_s, dialog);

        auto *telephone = body->findChild<CustomTextField *>(u"telephoneField"_s);
        // The field has to start out of view; otherwise the loop below would not turn the wheel at
        // all and the test would prove nothing about scrolling.
        QVERIFY(!onScreen(telephone));
        auto *fields = dialog->findChild<QScrollArea *>(u"dialogBodyScrollArea"_s);
        QVERIFY(fields);
        const QPoint bookAt = book->mapToGlobal(QPoint(0, 0));
        // Scrolling stops as soon as the field is whole on the screen. The limit of 20 turns keeps
        // a stuck scroll area from looping forever, and the check after the loop then fails.
        for (int turn = 0; turn < 20 && !onScreen(telephone); ++turn)
            QVERIFY(turnWheelOver(fields->viewport(), -1));
        QVERIFY(onScreen(telephone));
        // The button stands outside the scrolled part, so its position must be the same as before
        // the wheel turned.
        QCOMPARE(book->mapToGlobal(QPoint(0, 0)), bookAt);
    }

    void aWorkshopsJobNumberWithASlashReachesItsJobPageIntact_data()
    {
        wholeprogram::lightAndDarkRows(wholeprogram::DarkRun::forScreenshots);
    }
    void aWorkshopsJobNumberWithASlashReachesItsJobPageIntact()
    {
        QFETCH(bool, dark);
        // `arg` replaces just the lowest-numbered marker, here `%1`. The encoded blanks `%20`
        // would count as marker 20 and survive because there is a single call; a second `arg`
        // would overwrite them.
        harness().start({1280, 860}, {u"morvantis"_s, u"/frontend/worker/store/%1?errorMessage=Die%20Pin%20ist%20"
                                                      u"nicht%20korrekt"_s.arg(m_demo.shopNumber)});
        OutsideWorkshopLogin *login = nullptr;
        QTRY_VERIFY((login = harness().view().findChild<OutsideWorkshopLogin *>()));
        wholeprogram::useShade(dark);
        FlushBar *bar = nullptr;
        QTRY_VERIFY((bar = harness().view().findChild<FlushBar *>()));
        QCOMPARE(bar->message(), u"Die Pin ist nicht korrekt"_s);
        auto *jobNumber = login->findChild<CustomTextField *>(u"jobNumberField"_s);
        // The cursor is expected in the job number without a click, so focus is awaited before
        // typing.
        QTRY_VERIFY(jobNumber->inputHasFocus());
        QTest::keyClicks(jobNumber->inputWidget(), u"A/1"_s);
        auto *pin = login->findChild<CustomTextField *>(u"pinField"_s);
        QTest::keyClicks(pin->inputWidget(), u"482913"_s);
        grab(u"06_workshop_login"_s);
        // Requests made up to here are dropped, so the search below finds what this sign-in sent.
        harness().backend().clearRequests();

        QTest::keyClick(pin->inputWidget(), Qt::Key_Return);
        QTRY_VERIFY(harness().view().findChild<OutsideWorkshopJob *>());
        const QString location = harness().view().router().location();
        // The slash is encoded as `%2F`; left bare, it would split the job number into two path
        // segments. As above, a second `arg` call would take `%2` for a marker.
        QCOMPARE(location, u"/frontend/worker/store/%1/A%2F1/482913"_s.arg(m_demo.shopNumber));
        const RouteMatch match = matchLocation(location);
        // `std::get` throws on another alternative, so the kind of location is checked first.
        QVERIFY(std::holds_alternative<WorkshopJobLocation>(match));
        QCOMPARE(std::get<WorkshopJobLocation>(match).jobNumber, u"A/1"_s);
        QVERIFY(!harness().view().findChild<OutsideWorkshopLogin *>());
        // No such job: back on the sign-in with the reason, the job number whole in the request.
        QTRY_VERIFY((login = harness().view().findChild<OutsideWorkshopLogin *>()));
        QList<BackendRequest> asked;
        for (const BackendRequest &request : harness().backend().requests())
            if (request.method == "POST" && request.fullPath.contains(u"/jobs/public/external/"_s))
                asked.append(request);
        QCOMPARE(asked.size(), 1);
        // `A/1` must arrive as one segment. A slash sent unencoded would give six segments instead
        // of five.
        QCOMPARE(asked.first().segments,
                 (QStringList{u"jobs"_s, u"public"_s, u"external"_s, QString::number(m_demo.shopNumber), u"A/1"_s}));
        // The PIN is part of the page's location but must stay out of the request's path.
        QVERIFY(!asked.first().fullPath.contains(u"482913"_s));
        // The lambda runs again on each retry. It goes through all bars in the window, since the
        // first one found need not be the one with this reason.
        QTRY_VERIFY([&] {
            for (FlushBar *shown : harness().view().window()->findChildren<FlushBar *>())
                if (shown->message() == OutsideWorkshopBloc::wrongPinMessage && shown->title() == u"Fehler"_s)
                    return true;
            return false;
        }());
    }

    void aWorkshopRecordsItsRepairOnTheDemoJob_data()
    {
        wholeprogram::lightAndDarkRows(wholeprogram::DarkRun::forScreenshots);
    }
    void aWorkshopRecordsItsRepairOnTheDemoJob()
    {
        QFETCH(bool, dark);
        harness().start({1280, 900}, {u"morvantis"_s, u"/frontend/worker/store/%1"_s.arg(m_demo.shopNumber)});
        OutsideWorkshopLogin *login = nullptr;
        QTRY_VERIFY((login = harness().view().findChild<OutsideWorkshopLogin *>()));
        wholeprogram::useShade(dark);
        QTest::keyClicks(login->findChild<CustomTextField *>(u"jobNumberField"_s)->inputWidget(), u"130001"_s);
        auto *pin = login->findChild<CustomTextField *>(u"pinField"_s);
        QTest::keyClicks(pin->inputWidget(), u"482913"_s);
        QTest::keyClick(pin->inputWidget(), Qt::Key_Return);
        OutsideWorkshopJob *page = nullptr;
        QTRY_VERIFY((page = harness().view().findChild<OutsideWorkshopJob *>()));
        // Finding the page is not enough: its job label has to be visible before the texts are
        // read.
        QTRY_VERIFY(page->findChild<QLabel *>(u"jobNumberLabel"_s)->isVisible());
        QCOMPARE(page->findChild<QLabel *>(u"jobNumberLabel"_s)->text(), u"Auftrag 130001"_s);
        QVERIFY(page->findChild<QLabel *>(u"taskLabel"_s)->text().contains(u"Displayeinheit tauschen"_s));
        grab(u"07_workshop_job"_s);

        page->findChild<CustomTextField *>(u"creatorField"_s)->setText(u"Jana Lötfeld"_s);
        page->findChild<CustomTextField *>(u"messageField"_s)->setText(u"Display getauscht, Funktion geprüft"_s);
        page->findChild<ContainerIconButton *>(u"addEntryButton"_s)->click();
        // The entry is added to the job first and then saved; the backend is read after the
        // success message, when the save has come through.
        page->findChild<ContainerIconButton *>(u"saveButton"_s)->click();
        FlushBar *bar = nullptr;
        QTRY_VERIFY((bar = harness().view().window()->findChild<FlushBar *>()));
        QCOMPARE(bar->title(), u"Gespeichert"_s);
        const Json stored = *harness().backend().record(u"jobs"_s, u"130001"_s);
        int external = 0;
        // Counts entries that are external and explicitly not public. The defaults work against an
        // entry with a missing key: without `external` it counts as internal, without `public` as
        // public, and neither adds to the sum.
        for (const Json &entry : stored["history"])
            external += entry.value("external", false) && !entry.value("public", true) ? 1 : 0;
        QCOMPARE(external, 2);
        grab(u"08_workshop_saved"_s);
    }
};

// The class declares Q_OBJECT inside a .cpp file, so its generated meta-object code has to be
// included after the class, as the next line does.
MORVANTIS_TEST(PublicBookingEndToEndTest)
#include "public_booking_end_to_end_test.moc"
