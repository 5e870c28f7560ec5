// Draws the calendar page (a busy week with overlaps, the week the clock goes back) and both dialogs
// offscreen into PNG files for looking at them.

#include "features/calendar/blocs/calendar_bloc.h"
#include "features/calendar/dialogs/edit_blocker_dialog.h"
#include "features/calendar/dialogs/edit_event_dialog.h"
#include "features/calendar/fake_calendar_repository.h"
#include "features/calendar/screens/calendar_event_widget.h"
#include "features/calendar/screens/calendar_view.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace calendar;

namespace {

QDateTime galleryAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 10, 20 + day), QTime(hour, minute));
}

CalendarEvent galleryEntry(const char *id, const char *title, CalendarEventCategory category, QDateTime start,
                           QDateTime end, bool confirmed = true, const char *description = "")
{
    CalendarEvent event = calendarFixture(QString::fromUtf8(id), start, end, category);
    event.title = QString::fromUtf8(title);
    event.confirmed = confirmed;
    event.description = QString::fromUtf8(description);
    return event;
}

} // namespace

namespace {

int calendarGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        auto repository = std::make_shared<FakeCalendarRepository>();
        repository->events = {
            galleryEntry("1", "Displaytausch iPhone 13", CalendarEventCategory::job, galleryAt(0, 9),
                         galleryAt(0, 10, 30), true, "Auftrag 120001, Kunde bringt das Gerät"),
            galleryEntry("2", "Beratung Tablet", CalendarEventCategory::manual, galleryAt(0, 10), galleryAt(0, 11)),
            galleryEntry("3", "Online-Termin Akku", CalendarEventCategory::public_, galleryAt(0, 10), galleryAt(0, 12),
                         false, "über die Buchungsseite"),
            galleryEntry("4", "Inventur", CalendarEventCategory::blocker, galleryAt(2, 16), galleryAt(3, 11), true,
                         "Laden geschlossen"),
            galleryEntry("5", "Abholung Galaxy S21", CalendarEventCategory::job, galleryAt(1, 14), galleryAt(1, 15)),
            galleryEntry("6", "Nacht der Zeitumstellung", CalendarEventCategory::manual, galleryAt(5, 20),
                         galleryAt(6, 9), true, "über die 25-Stunden-Nacht"),
            galleryEntry("7", "Lieferant", CalendarEventCategory::manual, galleryAt(4, 8), galleryAt(4, 9, 30), true,
                         "Ersatzteile, eine lange Beschreibung die über mehrere Zeilen umbricht und gekürzt wird"),
        };
        auto dialogs = std::make_shared<ScriptedDialogService>();
        auto pickers = std::make_shared<ScriptedDateTimePickers>();
        CalendarServices services{dialogs, pickers, [] { return galleryAt(2, 9, 30); }, {}};
        CalendarBloc bloc(1, repository, std::nullopt, std::nullopt, [] { return galleryAt(2, 9, 30); });
        {
            CalendarView view(bloc, services, nullptr, nullptr);
            view.resize(1280, 860);
            bloc.add(LoadCalendarEvents{});
            gallery::save(&view, QStringLiteral("calendar-week"));
            view.weekView()->highlight(QStringLiteral("2"));
            gallery::save(&view, QStringLiteral("calendar-week-flash"), 10);
        }
        {
            CalendarEvent stored = repository->events.at(2);
            gallery::saveDialog(new EditEventDialog(bloc, services,
                                                    ShowEditCalendarEventDialog{stored, std::nullopt, std::nullopt,
                                                                                std::nullopt, std::nullopt}),
                                QStringLiteral("appointment-dialog"));
        }
        {
            auto *dialog = new EditEventDialog(
                bloc, services,
                ShowEditCalendarEventDialog{std::nullopt, galleryAt(3, 14), std::nullopt, std::nullopt, std::nullopt});
            dialog->save();
            gallery::saveDialog(dialog, QStringLiteral("appointment-dialog-new-refused"));
        }
        gallery::saveDialog(
            new EditBlockerDialog(bloc, services,
                                  ShowEditBlockerDialog{repository->events.at(3), std::nullopt, std::nullopt}),
            QStringLiteral("blocker-dialog"));
    });
}

} // namespace

MORVANTIS_GALLERY(calendar, calendarGallery)
