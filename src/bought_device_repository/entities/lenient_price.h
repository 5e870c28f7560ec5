#pragma once

// Include only from .cpp files of this package and from the inline sale (sold_device_entity.h).

#include <QLocale>

#include "core/json/wire.h"
#include "core/utils/german_number.h"

namespace bought_device_wire {

// Prices of purchases and sales arrive as numbers or as texts. A text is read with a decimal point
// first, so the backend's "150.500" stays 150.5, then as German input ("150,5"); what cannot be read
// at all counts 0, as an absent price does.
inline double lenientPrice(const wire::Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    if (it->is_number())
        return it->get<double>();
    const QString text =
        it->is_string() ? wire::toQString(it->get_ref<const std::string &>()).trimmed() : wire::toQString(it->dump());
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (ok)
        return value;
    return parseGermanNumber(text).value_or(0);
}

} // namespace bought_device_wire
