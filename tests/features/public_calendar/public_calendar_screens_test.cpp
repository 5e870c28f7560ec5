// The booking page and its dialog on a holder with an in-memory calendar: the week bar, the day
// chips, the failure bar, a dialog that checks its required inputs and keeps them until the booking
// went through, and a job's booking against the test backend.

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "calendar_repository/api_calendar_repository.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "features/public_calendar/blocs/public_calendar_bloc.h"
#include "features/public_calendar/dialogs/book_timeslot_dialog.h"
#include "features/public_calendar/fake_public_calendar_repository.h"
#include "features/public_calendar/screens/public_calendar.h"
#include "support/api_test_environment.h"
#include "support/test_main.h"

using namespace public_calendar;

class PublicCalendarScreensTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePublicCalendarRepository> m_repository;
    std::unique_ptr<QWidget> m_window;
    PublicCalendar *m_page = nullptr;
    // Tuesday of ISO week 51.
    QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));

    PublicCalendar *showPage(std::shared_ptr<CalendarRepository> repository, std::optional<QString> job = {},
                             std::optional<QString> plz = {})
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        const QDateTime now = m_now;
        auto *bloc =
            new PublicCalendarBloc(1, std::move(job), std::move(repository), std::move(plz), 7, [now] { return now; });
        m_page = new PublicCalendar(bloc, nullptr, std::make_shared<WidgetDialogService>(), m_window.get());
        m_page->resize(m_window->size());
        m_window->show();
        bloc->add(LoadAvailableTimesWeek{});
        return m_page;
    }

    PublicCalendarBloc &bloc() { return *m_page->bloc(); }

    QStringList chipTexts()
    {
        QStringList texts;
        for (auto *chip : m_page->findChildren<PublicCalendarDayChip *>())
            texts << chip->weekdayName() + u' ' + chip->dateText() + (chip->isSelected() ? u"*"_qs : QString());
        return texts;
    }

    QStringList slotTitles()
    {
        QStringList titles;
        for (auto *card : m_page->findChildren<PublicCalendarSlotCard *>())
            titles << card->title();
        return titles;
    }

    QDialog *openDialog()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == u"bookTimeslotDialogFrame"_qs && top->isVisible())
                return qobject_cast<QDialog *>(top);
        }
        return nullptr;
    }

    BookTimeslotDialog *tapFirstSlot()
    {
        PublicCalendarSlotCard *card = nullptr;
        [&] {
            QTRY_VERIFY((card = m_page->findChild<PublicCalendarSlotCard *>()));
        }();
        if (!card)
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton);
        QDialog *dialog = nullptr;
        [&] {
            QTRY_VERIFY((dialog = openDialog()));
        }();
        return dialog ? dialog->findChild<BookTimeslotDialog *>() : nullptr;
    }

    QString lastFlushBarMessage()
    {
        const QList<FlushBar *> bars = m_window->findChildren<FlushBar *>();
        return bars.isEmpty() ? QString() : bars.last()->message();
    }

private Q_SLOTS:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        qputenv("TZ", "Europe/Berlin");
        m_repository = std::make_shared<FakePublicCalendarRepository>();
        m_now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(top))
                delete top;
        }
        m_page = nullptr;
        m_window.reset();
    }

    void theWeekBarGoesBackOnlyAfterTheCurrentWeek()
    {
        showPage(m_repository);
        QTRY_COMPARE(bloc().state().status, PublicCalendarStatus::loaded);
        auto *back = m_page->findChild<QToolButton *>(u"previousWeekButton"_qs);
        auto *forward = m_page->findChild<QToolButton *>(u"nextWeekButton"_qs);
        auto *ahead = m_page->findChild<QLabel *>(u"weeksAheadLabel"_qs);
        QVERIFY(back && forward && ahead);
        QVERIFY(ahead->isHidden());

        QTest::mouseClick(back, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(m_repository->weeksAsked, QList<int>{51});

        const QList<std::pair<int, QString>> steps{{+1, u"Termine in der nächsten Woche"_qs},
                                                   {+1, u"Termine in 2 Wochen"_qs},
                                                   {+1, u"Termine in 3 Wochen"_qs},
                                                   {-1, u"Termine in 2 Wochen"_qs}};
        for (const auto &[step, text] : steps) {
            QTest::mouseClick(step > 0 ? forward : back, Qt::LeftButton);
            QTRY_COMPARE(bloc().state().status, PublicCalendarStatus::loaded);
            QCOMPARE(ahead->text(), text);
            QVERIFY(ahead->isVisible());
        }
        // 51, 52, 53 of 2026, then 1 of 2027 and back to 53.
        QCOMPARE(m_repository->weeksAsked, (QList<int>{51, 52, 53, 1, 53}));
    }

    void dayChipsNameTheirDate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("chip");
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 15), QTime(10, 0)) << QDate(2026, 12, 15)
                               << u"Di Heute*"_qs;
        QTest::newRow("today late in the evening")
            << QDateTime(QDate(2026, 12, 15), QTime(23, 0)) << QDate(2026, 12, 15) << u"Di Heute*"_qs;
        QTest::newRow("later this year") << QDateTime(QDate(2026, 12, 15), QTime(10, 0)) << QDate(2026, 12, 18)
                                         << u"Fr 18.12*"_qs;
        QTest::newRow("January seen in December shows its year")
            << QDateTime(QDate(2026, 12, 28), QTime(10, 0)) << QDate(2027, 1, 1) << u"Fr 01.01.2027*"_qs;
    }
    void dayChipsNameTheirDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QFETCH(QString, chip);
        m_now = now;
        m_repository->slotsByWeek[IsoWeek::of(now.date()).week] = {publicSlotFixture(day, 23, 30, 30)};
        showPage(m_repository);
        QTRY_COMPARE(chipTexts(), QStringList{chip});
        QCOMPARE(slotTitles(), QStringList{u"23:30 – 00:00"_qs});
    }

    void aChipShowsTheSlotsOfItsDay()
    {
        const QDate tuesday(2026, 12, 15);
        m_repository->slotsByWeek[51] = {publicSlotFixture(tuesday.addDays(3), 9, 45), publicSlotFixture(tuesday, 15),
                                         publicSlotFixture(tuesday, 14)};
        showPage(m_repository);
        QTRY_COMPARE(chipTexts(), (QStringList{u"Di Heute*"_qs, u"Fr 18.12"_qs}));
        QCOMPARE(slotTitles(), (QStringList{u"14:00 – 14:30"_qs, u"15:00 – 15:30"_qs}));
        QCOMPARE(m_page->findChild<PublicCalendarSlotCard *>()->subtitle(), u"30 Minuten"_qs);

        QTest::mouseClick(m_page->findChildren<PublicCalendarDayChip *>().at(1), Qt::LeftButton);
        QTRY_COMPARE(chipTexts(), (QStringList{u"Di Heute"_qs, u"Fr 18.12*"_qs}));
        QTRY_COMPARE(slotTitles(), QStringList{u"09:00 – 09:45"_qs});

        // A week without any slot: no chip, the no-slots text.
        QTest::mouseClick(m_page->findChild<QToolButton *>(u"nextWeekButton"_qs), Qt::LeftButton);
        QTRY_COMPARE(bloc().state().status, PublicCalendarStatus::loaded);
        QTRY_VERIFY(chipTexts().isEmpty());
        QVERIFY(slotTitles().isEmpty());
        QVERIFY(m_page->findChild<QLabel *>(u"noSlotsLabel"_qs)->isVisible());
    }

    void aFailedLoadShowsTheBarAndKeepsTheSlots()
    {
        m_repository->slotsByWeek[51] = {publicSlotFixture(QDate(2026, 12, 16), 9)};
        showPage(m_repository);
        QTRY_COMPARE(slotTitles(), QStringList{u"09:00 – 09:30"_qs});
        m_repository->script.failWith(u"getAvailableTimeslots"_qs, TooManyRequestsError());
        QTest::mouseClick(m_page->findChild<QToolButton *>(u"nextWeekButton"_qs), Qt::LeftButton);
        QTRY_COMPARE(lastFlushBarMessage(), u"Beim Laden der Termine ist ein Fehler aufgetreten. (Zu viele Anfragen. "
                                            "Bitte versuchen Sie es später erneut.)"_qs);
        QCOMPARE(m_window->findChildren<FlushBar *>().size(), 1);
        QCOMPARE(m_window->findChild<FlushBar *>()->title(), u"Fehler"_qs);
        QCOMPARE(slotTitles(), QStringList{u"09:00 – 09:30"_qs});
    }

    // Tab walks the contact fields in the order they are read, line by line and left to right, so
    // typing a field and pressing Tab always lands in the field the user looks at next.
    void tabWalksTheContactFieldsInReadingOrder()
    {
        m_repository->slotsByWeek[51] = {publicSlotFixture(QDate(2026, 12, 16), 9)};
        showPage(m_repository);
        BookTimeslotDialog *dialog = tapFirstSlot();
        QVERIFY(dialog);
        const QList<std::pair<QString, QString>> typed{{u"firstNameField"_qs, u"Lea"_qs},
                                                       {u"lastNameField"_qs, u"Sommer"_qs},
                                                       {u"streetField"_qs, u"Kastanienallee 7"_qs},
                                                       {u"zipField"_qs, u"10435"_qs},
                                                       {u"cityField"_qs, u"Berlin"_qs},
                                                       {u"telephoneField"_qs, u"030 1234567"_qs}};
        QPoint previous(-1, -1);
        for (const auto &[name, text] : typed) {
            auto *field = dialog->findChild<CustomTextField *>(name);
            const QPoint at = field->mapTo(dialog, QPoint(0, 0));
            QVERIFY2(at.y() > previous.y() || (at.y() == previous.y() && at.x() > previous.x()), qPrintable(name));
            previous = at;
        }
        QWidget *first = dialog->findChild<CustomTextField *>(u"firstNameField"_qs)->inputWidget();
        QTest::mouseClick(first, Qt::LeftButton);
        QTRY_VERIFY(first->hasFocus());
        for (const auto &[name, text] : typed) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (const auto &[name, text] : typed)
            QCOMPARE(dialog->findChild<CustomTextField *>(name)->text(), text);
    }

    void theDialogChecksRequiredInputsAndKeepsThemUntilBooked()
    {
        m_repository->slotsByWeek[51] = {publicSlotFixture(QDate(2026, 12, 16), 9)};
        showPage(m_repository);
        BookTimeslotDialog *dialog = tapFirstSlot();
        QVERIFY(dialog);
        QVERIFY(dialog->hasForm());
        QVERIFY(!dialog->findChild<QWidget *>(u"jobCard"_qs));
        auto *book = dialog->findChild<ContainerIconButton *>(u"bookButton"_qs);

        QTest::mouseClick(book, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(m_repository->bookings.isEmpty());
        QCOMPARE(dialog->findChild<CustomTextField *>(u"titleField"_qs)->errorText(), u"Titel kann nicht leer sein"_qs);

        const QList<std::pair<QString, QString>> typed{{u"titleField"_qs, u"Display gesprungen"_qs},
                                                       {u"descriptionField"_qs, u"Nach einem Sturz"_qs},
                                                       {u"emailField"_qs, u"lea.sommer@example.de"_qs},
                                                       {u"firstNameField"_qs, u"Lea"_qs},
                                                       {u"zipField"_qs, u"10435"_qs}};
        for (const auto &[name, text] : typed)
            QTest::keyClicks(dialog->findChild<CustomTextField *>(name)->inputWidget(), text);

        m_repository->script.failWith(u"createPublicCalendarEvent"_qs, ConflictError(u"Slot taken"_qs));
        m_repository->script.stall(u"createPublicCalendarEvent"_qs);
        QTest::mouseClick(book, Qt::LeftButton);
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        QVERIFY(book->isBusy());
        QTest::mouseClick(book, Qt::LeftButton);
        m_repository->script.release();
        QTRY_COMPARE(bloc().state().status, PublicCalendarStatus::error);
        QCOMPARE(lastFlushBarMessage(),
                 u"Beim Laden der Termine ist ein Fehler aufgetreten. (Dieser Termin ist nicht mehr verfügbar.)"_qs);
        QVERIFY(openDialog());
        QVERIFY(!book->isBusy());
        QCOMPARE(dialog->findChild<QLabel *>(u"bookingErrorLabel"_qs)->text(), PublicCalendarBloc::conflictText);
        for (const auto &[name, text] : typed)
            QCOMPARE(dialog->findChild<CustomTextField *>(name)->text(), text);
        QCOMPARE(m_repository->script.calls.count(u"createPublicCalendarEvent"_qs), 1);

        m_repository->script.succeed(u"createPublicCalendarEvent"_qs);
        QTest::mouseClick(book, Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QTRY_VERIFY(m_page->findChild<QWidget *>(u"bookedView"_qs)->isVisible());
        QVERIFY(!m_page->findChild<QWidget *>(u"bookingView"_qs)->isVisible());
        QCOMPARE(m_repository->bookings.size(), 1);
        const CalendarEvent sent = m_repository->bookings.first().event;
        QCOMPARE(sent.title, u"Display gesprungen"_qs);
        QCOMPARE(sent.email, std::optional<QString>(u"lea.sommer@example.de"_qs));
        QCOMPARE(sent.zip, std::optional<QString>(u"10435"_qs));
        QCOMPARE(sent.branchNumber, std::optional<qint64>(1));
        QVERIFY(!sent.category);
        QVERIFY(!sent.confirmed);
        QVERIFY(sent.calendarEventId.isEmpty());
        QCOMPARE(sent.startTime, QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        QCOMPARE(m_repository->bookings.first().jobNumber, std::nullopt);
    }

    void theDialogCountsCalendarDaysToTheSlot_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("text");
        QTest::newRow("later today") << QDateTime(QDate(2026, 12, 15), QTime(10, 0))
                                     << QDateTime(QDate(2026, 12, 15), QTime(18, 0)) << u"Heute"_qs;
        QTest::newRow("tomorrow morning, less than a day away")
            << QDateTime(QDate(2026, 12, 15), QTime(17, 0)) << QDateTime(QDate(2026, 12, 16), QTime(9, 0))
            << u"In 1 Tag"_qs;
        QTest::newRow("over New Year") << QDateTime(QDate(2026, 12, 30), QTime(17, 0))
                                       << QDateTime(QDate(2027, 1, 2), QTime(9, 0)) << u"In 3 Tagen"_qs;
    }
    void theDialogCountsCalendarDaysToTheSlot()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QString, text);
        m_now = now;
        m_repository->slotsByWeek[IsoWeek::of(now.date()).week] = {
            publicSlotFixture(start.date(), start.time().hour())};
        showPage(m_repository);
        BookTimeslotDialog *dialog = tapFirstSlot();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(u"daysAheadLabel"_qs)->text(), text);
        QCOMPARE(dialog->findChild<QLabel *>(u"dateLabel"_qs)->text(), start.date().toString(u"dd.MM.yyyy"_qs));
    }

    void aJobsBookingAsksNothingAndGoesOutWithoutToken()
    {
        ApiTestEnvironment env;
        // A workstation that is signed in still books as the public page does.
        env.signIn();
        const Json shop{{"shop_number", 7},
                        {"public_calendar_time_slots", Json::array({{{"public_calendar_time_slot_id", "p1"},
                                                                     {"branch_number", 1},
                                                                     {"weekday", 2},
                                                                     {"start_time", "2000-01-01T09:00:00.000"},
                                                                     {"end_time", "2000-01-01T10:00:00.000"},
                                                                     {"duration_minutes", 30}}})}};
        env.backend().seed(u"shops"_qs, shop);
        m_now = QDateTime::currentDateTime();
        showPage(std::make_shared<ApiCalendarRepository>(env.api()), u"A/1"_qs, u"10115"_qs);
        // The next week always has Wednesday's slots ahead.
        QTest::mouseClick(m_page->findChild<QToolButton *>(u"nextWeekButton"_qs), Qt::LeftButton);
        BookTimeslotDialog *dialog = tapFirstSlot();
        QVERIFY(dialog);
        QVERIFY(!dialog->hasForm());
        QVERIFY(!dialog->findChild<CustomTextField *>());
        QCOMPARE(dialog->findChild<QLabel *>(u"jobLabel"_qs)->text(), u"Auftrag A/1"_qs);
        QCOMPARE(dialog->findChild<QLabel *>(u"plzLabel"_qs)->text(), u"PLZ: 10115"_qs);

        QTest::mouseClick(dialog->findChild<ContainerIconButton *>(u"bookButton"_qs), Qt::LeftButton);
        QTRY_COMPARE(bloc().state().status, PublicCalendarStatus::saved);
        const QList<BackendRequest> posts = env.backend().requests("POST", u"/calendar-events/public/7"_qs);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().query.query(QUrl::FullyEncoded), u"job_number=A%2F1&plz=10115"_qs);
        QVERIFY(!posts.first().hasHeader("authorization"));
        const Json body = posts.first().json();
        QCOMPARE(body.value("title", std::string("-")), std::string());
        QVERIFY(!body.contains("calendar_event_id"));
        for (const BackendRequest &request : env.backend().requests("GET", u"/public-calendar-timeslots/public/7"_qs))
            QVERIFY(!request.hasHeader("authorization"));
        QTRY_VERIFY(!openDialog());
    }
};

MORVANTIS_TEST(PublicCalendarScreensTest)
#include "public_calendar_screens_test.moc"
