#pragma once

#include <QString>

// A number of `digitCount` digits, each drawn from 1 to 8, so that the PIN never holds a 0 or a 9 that
// customers confuse with letters or each other on printed sheets. The digits come from the system's
// cryptographic generator because the PIN guards a job's public page. Throws std::invalid_argument for
// a count outside 1..18 (more digits would not fit the result).
qint64 generateJobPin(int digitCount);

// The text unchanged when it is shorter than `count`, else its first `count` characters.
QString firstXCharacter(const QString &text, int count);

// The part number proposed for a part saved without one, such as "DIS-APP-IPHONE12-PRE-SCHW".
QString generateSku(const QString &name, const QString &manufacturer, const QString &model, const QString &quality,
                    const QString &colour);
