#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/scheduled_work/blocs/scheduled_work_events.h"
#include "features/scheduled_work/dialogs/scheduled_work_services.h"
#include "user_repository/models/user.h"

class QVBoxLayout;

namespace scheduled_work {

class ScheduledWorkBloc;
class WorkerPickerField;

// What the work plan's editors (shift and absence) share: a heading and the worker picker on top, the
// save, delete and cancel buttons below, and closing only once the plan's holder confirmed the write;
// while it waits every button but "Abbrechen" is off, and a failure keeps every value for another try.
class PlanEditorDialog : public QWidget {
    Q_OBJECT

public:
    WorkerPickerField *workerPicker() const { return m_worker; }

    virtual void save() = 0;
    virtual void remove() = 0;

Q_SIGNALS:
    void closeRequested();

protected:
    PlanEditorDialog(ScheduledWorkBloc &bloc, ScheduledWorkServices services, QWidget *parent);

    // The editor's column with the heading and the worker picker set to `worker`.
    QVBoxLayout *buildHead(const QString &title, const QString &subtitle, std::optional<User> worker);
    // Saving is called "<saveText> speichern"; "Löschen" is offered only for a stored record.
    void addButtons(QVBoxLayout *layout, const QString &saveText, bool stored);
    void setBusy(bool busy);
    ScheduledWorkEvent::WriteReply replyHandler();

    ScheduledWorkBloc &m_bloc;
    ScheduledWorkServices m_services;
    WorkerPickerField *m_worker = nullptr;
    bool m_busy = false;
};

} // namespace scheduled_work
