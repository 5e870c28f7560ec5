// Draws the booking page (a week with slots on three days), the booking dialog with and without its
// form, and the confirmation offscreen into PNG files for looking at them.

#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "features/public_calendar/blocs/public_calendar_bloc.h"
#include "features/public_calendar/dialogs/book_timeslot_dialog.h"
#include "features/public_calendar/fake_public_calendar_repository.h"
#include "features/public_calendar/screens/public_calendar.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace public_calendar;

namespace {

int publicCalendarGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
        auto repository = std::make_shared<FakePublicCalendarRepository>();
        const QDate tuesday(2026, 12, 15);
        repository->slotsByWeek[51] = {publicSlotFixture(tuesday, 15),
                                       publicSlotFixture(tuesday, 15, 30, 30),
                                       publicSlotFixture(tuesday, 16),
                                       publicSlotFixture(tuesday, 16, 30, 30),
                                       publicSlotFixture(tuesday.addDays(1), 14),
                                       publicSlotFixture(tuesday.addDays(3), 10, 45)};
        repository->slotsByWeek[53] = {publicSlotFixture(QDate(2027, 1, 1), 10, 60)};
        auto dialogs = std::make_shared<WidgetDialogService>();
        {
            auto *bloc = new PublicCalendarBloc(1, std::nullopt, repository, std::nullopt, 7, [now] { return now; });
            PublicCalendar page(bloc, nullptr, dialogs);
            page.resize(1100, 760);
            bloc->add(LoadAvailableTimesWeek{});
            gallery::save(&page, QStringLiteral("public-calendar-week"));
            bloc->add(ChangeSelectedWeek{+1});
            bloc->add(ChangeSelectedWeek{+1});
            gallery::save(&page, QStringLiteral("public-calendar-new-year"));

            auto *body = new BookTimeslotDialog(*bloc, publicSlotFixture(tuesday.addDays(1), 14), &page);
            CustomDialog dialog(body, &page);
            gallery::save(&dialog, QStringLiteral("public-calendar-dialog"));

            bloc->add(BookTimeslot{body->appointment()});
            gallery::save(&page, QStringLiteral("public-calendar-booked"));
        }
        {
            auto *bloc = new PublicCalendarBloc(1, QStringLiteral("120001"), repository, QStringLiteral("10119"), 7,
                                                [now] { return now; });
            PublicCalendar page(bloc, nullptr, dialogs);
            auto *body = new BookTimeslotDialog(*bloc, publicSlotFixture(tuesday, 15), &page);
            CustomDialog dialog(body, &page);
            gallery::save(&dialog, QStringLiteral("public-calendar-dialog-job"));
        }
    });
}

} // namespace

MORVANTIS_GALLERY(public_calendar, publicCalendarGallery)
