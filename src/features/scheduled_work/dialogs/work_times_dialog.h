#pragma once

#include <map>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/scheduled_work/dialogs/scheduled_work_services.h"

class ContainerIconButton;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class TrackedTime;
class ThemeRedraw;

namespace scheduled_work {

class ApprovalsBloc;
class ScheduledWorkBloc;
class WorkTimesBloc;
struct WorkTimesState;

// "Arbeitszeiten": one worker's tracked times month by month, with the month's hours, edit and delete
// per entry and "Zeit nachtragen". Owns its WorkTimesBloc for as long as it is open.
class WorkTimesDialog : public QWidget {
    Q_OBJECT

public:
    WorkTimesDialog(ScheduledWorkBloc &plan, ApprovalsBloc *approvals, ScheduledWorkServices services,
                    QWidget *parent = nullptr);
    ~WorkTimesDialog() override;

    WorkTimesBloc &workTimes() const { return *m_workTimes; }

Q_SIGNALS:
    void closeRequested();

private:
    void onState();
    void render();
    void renderWorkers(const WorkTimesState &state);
    void renderSummary(const WorkTimesState &state);
    QWidget *buildList(const WorkTimesState &state);
    QFrame *workTimeCard(const TrackedTime &time, const std::map<int, QString> &branchNames);
    QCoro::Task<void> deleteEntry(TrackedTime time, QString text);
    QCoro::Task<void> editEntry(std::optional<TrackedTime> time);

    ScheduledWorkBloc &m_plan;
    QPointer<ApprovalsBloc> m_approvals;
    ScheduledWorkServices m_services;
    WorkTimesBloc *m_workTimes = nullptr;
    int m_seenChangeCount = 0;
    QComboBox *m_workerSelector = nullptr;
    QLabel *m_monthLabel = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QWidget *m_summary = nullptr;
    QProgressBar *m_progress = nullptr;
    QVBoxLayout *m_listHolder = nullptr;
    QWidget *m_list = nullptr;
    ContainerIconButton *m_add = nullptr;
    QVBoxLayout *m_layout = nullptr;
    ThemeRedraw *m_themeRedraw = nullptr;
};

// Opens the dialog on the work plan's holder; `approvals` may be none.
QCoro::Task<void> showWorkTimesDialog(QWidget *context, ScheduledWorkBloc &plan, ApprovalsBloc *approvals,
                                      ScheduledWorkServices services);

} // namespace scheduled_work
