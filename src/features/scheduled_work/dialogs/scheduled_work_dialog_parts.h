#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include "user_repository/models/user.h"

class CustomTextField;
class QBoxLayout;
class QLabel;
class QToolButton;
enum class IconKind;

namespace scheduled_work {

namespace ScheduledWorkParts {

// An icon button, the bold caption beside it and the value below; the value label is returned
// through `value`, an optional orange note below it through `note`.
QWidget *pickerField(IconKind icon, const QString &tooltip, const QString &caption, const QString &name, QLabel **value,
                     QToolButton **button, QLabel **note = nullptr);

// A circle with the worker's picture letter: the first letter of the first name, "?" without one.
QWidget *workerAvatar(const std::optional<User> &user, int radius);

// The "Datum", "Beginn" and "Ende" pickers of the time editors, flowing in one row (without the date
// when `withDate` is false). The end's orange note reads "endet am Folgetag"; its editor shows it when
// the end lies on the next day.
struct TimeRangePickers {
    struct Picker {
        QLabel *value = nullptr;
        QToolButton *button = nullptr;
    };
    QWidget *row = nullptr;
    Picker date, start, end;
    QLabel *endNote = nullptr;
};
TimeRangePickers timeRangePickers(bool withDate);

// The reply an editor hands to its holder with a write: once it comes the editor stops waiting
// (`stopWaiting`), then closes (`close`) when the write was stored, or shows the failure over its
// window and keeps every value for another try. Nothing runs once the editor is gone.
std::function<void(std::optional<QString>)> closingReply(QWidget *editor, std::function<void()> stopWaiting,
                                                         std::function<void()> close);

} // namespace ScheduledWorkParts

// The required "Mitarbeiter" field of the editors, choosing one of `workers` by name: suggestions
// whose name contains the typed text (any case); typing drops the choice; leaving the field takes the
// highlighted suggestion, or empties the field when nothing matches.
class WorkerPickerField : public QWidget {
    Q_OBJECT

public:
    // `name` gives a worker's shown name.
    WorkerPickerField(std::function<QList<User>()> workers, std::function<QString(const User &)> name,
                      std::optional<User> initial, QWidget *parent = nullptr);

    const std::optional<User> &worker() const { return m_worker; }
    CustomTextField *field() const { return m_field; }
    void choose(const std::optional<User> &worker);
    // Shows "Es muss ein Mitarbeiter ausgewählt werden" under the field when nothing is chosen.
    bool validate();

Q_SIGNALS:
    void workerChanged();

private:
    void showSelection();

    std::function<QList<User>()> m_workers;
    std::function<QString(const User &)> m_name;
    std::optional<User> m_worker;
    CustomTextField *m_field = nullptr;
    QWidget *m_selectedIcon = nullptr;
};

} // namespace scheduled_work
