#include "components/station_pin.h"

bool stationPinMatches(const QString &typed, int pin)
{
    bool ok = false;
    const qlonglong number = typed.trimmed().toLongLong(&ok);
    return ok && number == pin;
}
