#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/scheduled_work/blocs/tracked_time_rules.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"
#include "features/scheduled_work/dialogs/scheduled_work_services.h"

class ContainerIconButton;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace scheduled_work {

class WorkTimesBloc;
class WorkerPickerField;

// Adds a worked time afterwards ("Zeit nachtragen") or corrects one: worker (new entries only), date,
// start, end and pauses, with the first problem or the preview of the worked time. It hands the record
// to the work-times holder and closes once the holder confirmed.
class EditTrackedTimeDialog : public QWidget {
    Q_OBJECT

public:
    EditTrackedTimeDialog(WorkTimesBloc &bloc, ScheduledWorkServices services, std::optional<TrackedTime> trackedTime,
                          std::optional<User> worker, std::optional<QDate> month, QWidget *parent = nullptr);

    const TrackedTimeForm &form() const { return m_form; }
    QString statusText() const;
    bool canSave() const;

    void pickDate(const QDate &day);
    void pickStartTime(const QTime &time);
    void pickEndTime(const QTime &time);
    void addPause();
    void setPause(int row, std::optional<QTime> start, std::optional<QTime> end);
    void removePause(int row);
    void save();
    QCoro::Task<void> remove();

Q_SIGNALS:
    void finished(bool changed);

private:
    QCoro::Task<void> askDate();
    QCoro::Task<void> askTime(int which);
    QCoro::Task<void> askPauseTime(int row, bool start);
    void refresh();
    void buildPauseSection(QVBoxLayout *layout);
    void buildButtons(QVBoxLayout *layout);
    void rebuildPauses();
    void setBusy(bool busy);
    // Closes once the holder confirmed the write; a failure keeps every value for another try.
    std::function<void(std::optional<QString>)> replyHandler();

    WorkTimesBloc &m_bloc;
    ScheduledWorkServices m_services;
    std::optional<TrackedTime> m_trackedTime;
    TrackedTimeForm m_form;
    bool m_busy = false;
    WorkerPickerField *m_worker = nullptr;
    ScheduledWorkParts::TimeRangePickers m_pickers;
    QToolButton *m_addPause = nullptr;
    QVBoxLayout *m_pauseRows = nullptr;
    QLabel *m_runningNote = nullptr;
    QLabel *m_status = nullptr;
    ContainerIconButton *m_save = nullptr;
    ContainerIconButton *m_delete = nullptr;
};

// Opens the editor modally; completes with true after a successful save or delete.
QCoro::Task<bool> showEditTrackedTimeDialog(QWidget *context, WorkTimesBloc &bloc, ScheduledWorkServices services,
                                            std::optional<TrackedTime> trackedTime = std::nullopt,
                                            std::optional<User> worker = std::nullopt,
                                            std::optional<QDate> month = std::nullopt);

// "Arbeitszeit wirklich löschen?" with `text`; true only for "Löschen".
QCoro::Task<bool> confirmWorkTimeDelete(QWidget *context, DialogService &dialogs, QString text);

} // namespace scheduled_work
