#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// A German public holiday; `nationwide` when every federal state observes it.
struct PublicHoliday {
    QDateTime date; // local midnight of the day
    QString name;
    bool nationwide = false;
};

// The fixed tables of 2026 and 2027 and both together (38 entries), built once.
const QList<PublicHoliday> &germanPublicHolidays2026();
const QList<PublicHoliday> &germanPublicHolidays2027();
const QList<PublicHoliday> &germanPublicHolidays();

// The same 19 holidays of any year (1583 and later), by rule: Easter by the Gregorian computus, the
// Buß- und Bettag on the Wednesday before 23 November. Equal to the tables for 2026 and 2027; the work
// plan uses it so that weeks outside those years show their holidays too.
QList<PublicHoliday> germanPublicHolidaysOfYear(int year);
// Easter Sunday of a Gregorian year.
QDate easterSunday(int year);
