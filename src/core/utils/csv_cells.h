#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Cells of the CSV exports the lists write for spreadsheets.

// A text cell; one that a spreadsheet would read as a formula (starting with =, +, -, @, a tab or a
// carriage return) gets a leading apostrophe.
QVariant csvTextCell(const QString &text);

// A day as "dd.MM.yyyy" in local time; an invalid time gives an empty cell.
QString csvDateCell(const QDateTime &time);
