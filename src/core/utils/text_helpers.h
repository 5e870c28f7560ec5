#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

// "07" for 7, "12" for 12; callers pass date and time parts, which are never negative.
QString pZ(int value);

// "HH:MM" of the local time of `time`.
QString formatTime(const QDateTime &time);

// "Guten Morgen <name>" from 5 to 11 o'clock, "Guten Tag <name>" from 12 to 17, "Guten Abend <name>"
// otherwise; unless `plain`, followed by a blank and a sign for the time of day.
QString getGreeting(const QDateTime &time, const QString &name, bool plain);

namespace StringExtension {
// First character upper case, the rest lower case.
QString capitalize(const QString &text);
} // namespace StringExtension

// The editors' save-failure sentence, in lower case because the flush bar puts it after its title:
// "beim Speichern des Auftrags ist ein Fehler aufgetreten (message)". With `messageOverride` the
// message is already a whole sentence and stands alone.
QString generateErrorMessage(const QString &thing, const std::optional<QString> &message, bool messageOverride,
                             const QString &prefix = QStringLiteral("des"));

// Columns of the settings grids for a screen `logicalWidth` pixels wide: one per 530 pixels, at least 1.
int getGridWidth(int logicalWidth);
