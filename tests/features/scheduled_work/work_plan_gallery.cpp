// Draws the work plan (shifts and worked times of a week, the workers panel, the day view) and the
// three editors offscreen into PNG files for looking at them.

#include <QTimer>

#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "features/scheduled_work/dialogs/edit_scheduled_work_dialog.h"
#include "features/scheduled_work/dialogs/edit_tracked_time_dialog.h"
#include "features/scheduled_work/dialogs/edit_vacation_dialog.h"
#include "features/scheduled_work/fake_scheduled_work_repository.h"
#include "features/scheduled_work/screens/scheduled_work_view.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace scheduled_work;

using namespace ScheduledWorkEvent;

namespace {

// A fixed Wednesday afternoon inside the drawn week, so pictures that depend on the current time
// come out the same on any day.
const QDateTime galleryNow(QDate(2026, 3, 18), QTime(15, 20));

// Counts days from Monday, 16 March, so workAt(2, 22) is Wednesday at 22:00. The hour must stay
// below 24, as QTime has no 24:00; the end of a day is written as hour 0 of the next one. A day
// above 15 would leave March and give an invalid date.
QDateTime workAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 16 + day), QTime(hour, minute));
}

WorkContract galleryContract(const QString &email, int hours, bool overtime)
{
    WorkContract contract;
    contract.userEmail = email;
    contract.hoursPerWeek = hours;
    contract.allowOvertime = overtime;
    return contract;
}

} // namespace

namespace {

// Fills a fake repository, loads the week into one bloc and then steps that bloc through its
// displays, saving a picture after each change. The editors follow, opened on chosen records, and
// last the narrow layout. The pictures share the bloc, so their order decides what each one shows.
int workPlanGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        auto repository = std::make_shared<FakeScheduledWorkRepository>();
        User admin =
            scheduledWorkUser(QStringLiteral("katrin@x.de"), QStringLiteral("Katrin"), QStringLiteral("Wegener"), true);
        User jonas = scheduledWorkUser(QStringLiteral("jonas@x.de"), QStringLiteral("Jonas"), QStringLiteral("Becker"));
        User leyla =
            scheduledWorkUser(QStringLiteral("leyla@x.de"), QStringLiteral("Leyla"), QStringLiteral("Özdemir"));
        User tim = scheduledWorkUser(QStringLiteral("tim@x.de"), QStringLiteral("Tim"), QStringLiteral("Schulz"));
        // The workers differ on purpose in what is known about them: the lookup below has a name
        // for branch 1 but none for Leyla's branch 2, and Tim is given neither a branch nor a
        // contract.
        admin.branchNumber = 1;
        jonas.branchNumber = 1;
        leyla.branchNumber = 2;
        admin.workContracts = {galleryContract(admin.email, 40, true)};
        jonas.workContracts = {galleryContract(jonas.email, 40, true)};
        leyla.workContracts = {galleryContract(leyla.email, 30, false)};
        const QList<User> workers{admin, jonas, leyla, tim};
        const auto shift = [](const char *id, const User &user, int day, int from, int to, bool remote = false) {
            ScheduledWorkData data;
            data.scheduledWorkId = QString::fromLatin1(id);
            data.userEmail = user.email;
            data.user = user;
            data.startTime = workAt(day, from);
            data.endTime = workAt(day, to);
            data.remote = remote;
            return ScheduledWork(data);
        };
        // The shift editor below opens shifts[5], which is s6, Tim's remote shift on Wednesday
        // from 14:00 to 20:00. Inserting a shift before it would change that picture.
        repository->shifts = {
            shift("s1", admin, 0, 9, 17),  shift("s2", jonas, 0, 10, 18), shift("s3", leyla, 1, 8, 14),
            shift("s4", jonas, 1, 10, 18), shift("s5", admin, 2, 9, 17),  shift("s6", tim, 2, 14, 20, true),
            shift("s7", jonas, 3, 10, 18), shift("s8", leyla, 3, 8, 14),  shift("s9", admin, 4, 9, 15)};
        const auto absence = [](const char *id, const User &user, VacationType type, QDateTime from, QDateTime to,
                                VacationStatus status) {
            VacationData data;
            data.vacationId = QString::fromLatin1(id);
            data.userEmail = user.email;
            data.user = user;
            data.vacationType = type;
            data.startTime = from;
            data.endTime = to;
            data.status = status;
            return Vacation(data);
        };
        // Ends are exclusive, so v1 covers Friday and Saturday and v2 Monday and Tuesday. v4 lasts
        // from 13:00 to 16:00 on Friday; the absence editor opens it by its index 3, so its place
        // in the list matters.
        repository->vacations = {
            absence("v1", leyla, VacationType::vacation, workAt(4, 0), workAt(6, 0), VacationStatus::approved),
            absence("v2", tim, VacationType::sickLeave, workAt(0, 0), workAt(2, 0), VacationStatus::approved),
            absence("v3", jonas, VacationType::overtime, workAt(2, 0), workAt(3, 0), VacationStatus::requested),
            absence("v4", tim, VacationType::other, workAt(4, 13), workAt(4, 16), VacationStatus::requested)};
        // Runs from 08:55 to 17:10 against Katrin's planned 09:00 to 17:00, so planned and worked
        // times differ visibly.
        TrackedTime t1 = scheduledWorkTracked(QStringLiteral("t1"), admin.email, workAt(0, 8, 55), workAt(0, 17, 10));
        t1.user = admin;
        TrackedTime t2 = scheduledWorkTracked(QStringLiteral("t2"), leyla.email, workAt(1, 8), workAt(1, 14, 20),
                                              TrackedTimeStatus::pending);
        // Has no end because it is still running: at the fixed clock of 15:20 it has lasted 1 hour
        // 20 minutes.
        TrackedTime t3 = scheduledWorkTracked(QStringLiteral("t3"), tim.email, workAt(2, 14), std::nullopt,
                                              TrackedTimeStatus::ongoing);
        t3.user = tim;
        TrackedTime t4 = scheduledWorkTracked(QStringLiteral("t4"), jonas.email, workAt(1, 10), workAt(1, 18, 30));
        // From 10:00 to 18:30 are 8.5 hours; the half-hour pause at noon leaves 8 hours of work.
        t4.pauses = {Pause{QString(), workAt(1, 12), workAt(1, 12, 30)}};
        repository->trackedTimes = {t1, t2, t3, t4};
        TrackedTimeOverviewEntry row;
        row.userEmail = jonas.email;
        row.summary.trackedHours = 12.5;
        row.summary.periodTargetHours = 40;
        row.summary.totalBalanceHours = 2.3;
        row.summary.balanceBeforeHours = 2;
        // Copied from Jonas's row, so the target of 40 hours and the earlier balance of 2 carry
        // over. The two rows together show hours below and above the target, and a positive and a
        // negative balance.
        TrackedTimeOverviewEntry over = row;
        over.userEmail = admin.email;
        over.summary.trackedHours = 45;
        over.summary.totalBalanceHours = -1.25;
        repository->overview = {row, over};
        repository->settings.deductLegalBreaks = true;

        ScheduledWorkServices services;
        services.dialogs = std::make_shared<ScriptedDialogService>();
        services.pickers = std::make_shared<ScriptedDateTimePickers>();
        services.clock = [] {
            return galleryNow;
        };
        services.user = admin;
        // Takes the same clock as the view's services, so the bloc and the widgets agree on what
        // now is.
        ScheduledWorkBloc bloc(
            repository, [workers]() -> QCoro::Task<QList<User>> { co_return workers; },
            []() -> QCoro::Task<std::map<int, QString>> {
                co_return std::map<int, QString>{{1, QStringLiteral("Filiale Mitte")}};
            },
            services.clock);
        ScheduledWorkView view(bloc, services);
        view.resize(1400, 1080);
        bloc.add(LoadScheduledWork{admin, std::nullopt, std::nullopt});
        bloc.add(LoadScheduledWorkWorkers{});
        // The week and the workers arrive through separate events, so both must be there before
        // the first picture. If they do not arrive in time the run warns and carries on.
        if (!QTest::qWaitFor(
                [&] { return bloc.state().status == ScheduledWorkStatus::loaded && !bloc.state().workers.isEmpty(); }))
            qWarning("the week did not load");
        gallery::save(&view, QStringLiteral("work-plan-week"));
        // These events flip a switch and carry no target value, so each one is sent again after
        // the picture to restore the plan before the day view is drawn.
        bloc.add(ToggleEditMode{});
        bloc.add(ToggleScheduledWorkDisplay{});
        gallery::save(&view, QStringLiteral("work-plan-worked-times-panel"));
        bloc.add(ToggleEditMode{});
        bloc.add(ToggleScheduledWorkDisplay{});
        bloc.add(ToggleDayView{});
        gallery::save(&view, QStringLiteral("work-plan-day"));
        view.hide();

        // The request holds either a shift to edit or a start for a new one. This call passes the
        // stored shift, the next one a start on Wednesday at 22:00, for a shift late in the
        // evening.
        gallery::saveDialog(new EditScheduledWorkDialog(
                                bloc, services, ShowEditScheduledWorkDialog{repository->shifts[5], std::nullopt}),
                            QStringLiteral("work-plan-shift-editor"));
        gallery::saveDialog(
            new EditScheduledWorkDialog(bloc, services, ShowEditScheduledWorkDialog{std::nullopt, workAt(2, 22)}),
            QStringLiteral("work-plan-shift-editor-night"));
        gallery::saveDialog(new EditVacationDialog(bloc, services, repository->vacations[3]),
                            QStringLiteral("work-plan-absence-editor"));
        gallery::saveDialog(new EditVacationDialog(bloc, services, std::nullopt),
                            QStringLiteral("work-plan-absence-editor-new"));

        WorkTimesBloc workTimes(repository, true, {}, workers, services.clock);
        auto *tracked = new EditTrackedTimeDialog(workTimes, services, t4, std::nullopt, std::nullopt);
        // Moves the end from 18:30 to 19:05, so the picture shows the editor with a changed time:
        // 9 hours 5 minutes, less the half-hour pause.
        tracked->pickEndTime(QTime(19, 5));
        gallery::saveDialog(tracked, QStringLiteral("work-plan-tracked-time-editor"));
        gallery::saveDialog(new EditTrackedTimeDialog(workTimes, services, t3, std::nullopt, std::nullopt),
                            QStringLiteral("work-plan-tracked-time-editor-running"));
        // No stored time is passed, just the worker, so the editor opens for a new entry. The
        // added pause makes the pause row part of the picture.
        auto *added = new EditTrackedTimeDialog(workTimes, services, std::nullopt, jonas, std::nullopt);
        added->addPause();
        gallery::saveDialog(added, QStringLiteral("work-plan-tracked-time-editor-new"));

        // The narrow layout: the buttons in a row of their own, the editor's buttons stacked.
        ScheduledWorkServices narrow = services;
        // Set on a copy, so the services used for the wide pictures keep their layout choice.
        narrow.mobile = [] {
            return true;
        };
        // Uses the bloc from above, where the day view is still switched on: ToggleDayView, unlike
        // the other two switches, was sent once.
        ScheduledWorkView mobileView(bloc, narrow);
        mobileView.resize(560, 900);
        gallery::save(&mobileView, QStringLiteral("work-plan-mobile"));
        mobileView.hide();
        // The same stored time as in the wide editor picture, but without a changed end, so it
        // shows 18:30.
        gallery::saveDialog(new EditTrackedTimeDialog(workTimes, narrow, t4, std::nullopt, std::nullopt),
                            QStringLiteral("work-plan-tracked-time-editor-mobile"));
    });
}

} // namespace

MORVANTIS_GALLERY(work_plan, workPlanGallery)
