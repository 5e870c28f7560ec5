#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include "components/field_table.h"
#include "features/calendar/dialogs/calendar_services.h"
#include "job_repository/models/calendar_event.h"

class CustomTextField;
class QVBoxLayout;

namespace calendar {

class CalendarBloc;

// What the calendar's editors (appointment and blocker) share: the calendar's holder, the heading
// with its close button, a start and an end that stay in order, and opening as a modal dialog that
// closes when asked to.
class CalendarEditorDialog : public QWidget {
    Q_OBJECT

public:
    QDateTime startTime() const { return m_startTime; }
    QDateTime endTime() const { return m_endTime; }

    // Opens `editor` over `context` in the shared dialog frame named `objectName`; completes when it
    // has closed.
    static QCoro::Task<void> showOver(QWidget *context, CalendarEditorDialog *editor, QString objectName);

Q_SIGNALS:
    void closeRequested();

protected:
    CalendarEditorDialog(CalendarBloc &bloc, CalendarServices services, QWidget *parent);

    // The stored entry's times; for a new one the range it was opened for, its start defaulting to now
    // and its end to an hour after the start.
    void takeTimes(const std::optional<CalendarEvent> &event, const std::optional<QDateTime> &start,
                   const std::optional<QDateTime> &end);
    // The editor's column with its heading; the explanation label is "explanationLabel".
    QVBoxLayout *buildHead(const QString &title, const QString &explanation);
    // The required "Titel" ("titleField") and the multi-line "Beschreibung" ("descriptionField") every
    // entry has, bound to the draft's title and description, added to `layout` into m_title and
    // m_description. The draft holds the entry as the editor opens it by then.
    void addTitleAndDescription(QVBoxLayout *layout);
    // A new entry starts with the cursor in its title.
    static void focusWhenShown(CustomTextField *title);
    // A start moved past the end takes the end to an hour after it; an end moved before the start
    // takes the start to an hour before it.
    void moveStart(const QDateTime &start);
    void moveEnd(const QDateTime &end);
    virtual void showTimes() = 0;
    // The closing row added to `layout`: `leading` when given, a stretch, "Speichern" running save()
    // and, for a stored `event`, the red "Löschen", which deletes it and closes.
    void addSaveDeleteRow(QVBoxLayout *layout, const std::optional<CalendarEvent> &event, const QString &saveTooltip,
                          const QString &deleteTooltip, QWidget *leading = nullptr);
    virtual void save() = 0;

    CalendarBloc &m_bloc;
    CalendarServices m_services;
    QDateTime m_startTime;
    QDateTime m_endTime;
    CustomTextField *m_title = nullptr;
    CustomTextField *m_description = nullptr;
    FieldTable *m_table = new FieldTable(this);
    // The entry as the text fields show and change it.
    RecordDraft<CalendarEventData> m_draft{m_table};
};

} // namespace calendar
