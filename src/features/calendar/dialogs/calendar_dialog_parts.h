#pragma once

#include <QDateTime>
#include <QString>

class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;
enum class IconKind;

namespace calendar {

// Pieces shared by the appointment and blocker dialogs.
namespace CalendarDialogParts {

// A row with a round icon button (named `buttonName`), a caption and the value label (named
// `labelName`); returns the button and puts the value label into `valueLabel`.
QToolButton *addPickerRow(QBoxLayout *layout, IconKind icon, const QString &caption, const QString &buttonName,
                          const QString &labelName, QLabel **valueLabel);

// The same clock time on another day; a time in the hour skipped at the start of summer time moves
// forward by the gap (Qt does this for a constructed local time).
QDateTime onDay(const QDate &day, const QTime &time);

} // namespace CalendarDialogParts

} // namespace calendar
