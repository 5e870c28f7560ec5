#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QColor>
#include <QString>

#include "scheduled_work_repository/models/time_tracking_records.h"

class QWidget;
class QAbstractButton;
class QFrame;
class QHBoxLayout;
class QScrollArea;
enum class IconKind;

namespace scheduled_work {

// Pieces shared by the approvals and the work times dialogs.
namespace TimeRecordParts {

// The palette of states and absence types.
QColor orange();
QColor green();
QColor redAccent();
QColor grey();

// The text in bold in `color` on the same colour at 15 % opacity.
QWidget *chip(const QString &text, const QColor &color);
// "Terminal · Mitte", "GPS · Filiale 3", "NFC-Tag", "Manuell".
QString methodLabel(VerificationMethod method, std::optional<int> branch, const std::map<int, QString> &names);
// The start method and, when its label differs, the end method.
QWidget *verificationRow(const TrackedTime &time, const std::map<int, QString> &names);
// The pause and legal-break line, or none when there is nothing to say. `breakSuffix` follows the
// deducted minutes (" Min. gesetzl. Pause abgezogen" or " Min. gesetzl. Pause"); `exceededTooltip`
// marks an exceeded pause when not empty.
QWidget *pauseRow(const TrackedTime &time, const QString &breakSuffix, const QString &exceededTooltip);
// Centred: a large grey icon, the text below it and the optional button below the text.
QWidget *messageElement(IconKind icon, const QString &text, QAbstractButton *button = nullptr);
// A failed load: the warning with `message` (or the unknown-error text) and "Erneut versuchen"
// ("retryButton"), which runs `retry`.
QWidget *failureElement(const std::optional<QString> &message, std::function<void()> retry);
// The frameless scrolling column `objectName` of `cards`, 10 apart and pushed to the top.
QScrollArea *cardList(const QString &objectName, const QList<QWidget *> &cards);
// A list's card `objectName`: the panel colour with rounded corners; `row` is its content row.
QFrame *card(const QString &objectName, QHBoxLayout *&row);
// "?" or the first letter of the first name in a circle; the picture itself is not fetched here.
QWidget *avatar(const std::optional<User> &user, int radius);

} // namespace TimeRecordParts

} // namespace scheduled_work
