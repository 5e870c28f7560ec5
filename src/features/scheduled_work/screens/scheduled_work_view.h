#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/scheduled_work/dialogs/scheduled_work_services.h"
#include "navigation/session_holders.h"

class ContainerIconButton;
class QHBoxLayout;
class QLayout;
class QStackedLayout;
class QAbstractButton;
class QLabel;
class TrackedTime;

namespace scheduled_work {

class ApprovalsBloc;
class AvailableWorkersPanel;
class ScheduledWorkBloc;
class ScheduledWorkTimeGrid;

// The work-plan page ("Mitarbeiterplanung"): the header with its buttons above the week or day
// calendar of shifts, absences, holidays and, for admins on request, worked times; for admins the
// workers panel beside it and the editors of shifts, absences and worked times.
class ScheduledWorkView : public QWidget {
    Q_OBJECT

public:
    ScheduledWorkView(ScheduledWorkBloc &bloc, ScheduledWorkServices services, home::HomeBloc *home = nullptr,
                      QWidget *parent = nullptr);

    ScheduledWorkTimeGrid *grid() const { return m_grid; }
    // The page's approvals: counted on the approvals button, and a decided absence reloads the week.
    void setApprovalsBloc(ApprovalsBloc *approvals);
    // Opens a worked time in its editor on a holder of its own and reloads the week after a change.
    QCoro::Task<void> openTrackedTime(TrackedTime time);

private:
    void render();
    QLabel *buildTitle() const;
    void buildHeaderButtons(QLayout *buttons, bool admin, bool mobile);
    void addAdminButtons(QLayout *buttons, bool mobile);
    QWidget *buildCalendar(bool admin);
    void connectGrid();
    void renderEntries();
    void onState();
    void tapEntry(int index);
    QCoro::Task<void> pickWeek();
    QAbstractButton *optionButton(const QString &name, const QString &tooltip, int icon);

    ScheduledWorkBloc &m_bloc;
    ScheduledWorkServices m_services;
    QPointer<home::HomeBloc> m_home;
    QHBoxLayout *m_bodyRow = nullptr;
    QStackedLayout *m_calendar = nullptr;
    ScheduledWorkTimeGrid *m_grid = nullptr;
    AvailableWorkersPanel *m_panel = nullptr;
    QAbstractButton *m_dayButton = nullptr;
    QAbstractButton *m_displayButton = nullptr;
    QAbstractButton *m_workersButton = nullptr;
    QPointer<ApprovalsBloc> m_approvals;
    ContainerIconButton *m_approvalsButton = nullptr;
    int m_seenReviewCount = 0;
    bool m_wasError = false;
    std::optional<QString> m_shownMessage;
};

// The home screen's page: a new work-plan holder on the shared client, loaded for `services.user`.
QWidget *buildScheduledWorkPage(std::shared_ptr<ExpressApiRepository> api, ScheduledWorkServices services,
                                home::HomeBloc *home);

} // namespace scheduled_work
