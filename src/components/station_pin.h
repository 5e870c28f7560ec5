#pragma once

#include <QString>

// The rule of every unattended station's way out: the typed PIN opens it when it is the shop's PIN
// as a whole number, so "0042" opens a PIN stored as 42. Anything that is no whole number never does.
bool stationPinMatches(const QString &typed, int pin);
