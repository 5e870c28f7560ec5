#pragma once

// Include only from .cpp files and from inline entities: it pulls in the JSON library.

#include "core/json/wire.h"
#include "core/utils/german_number.h"

namespace wire {

// Prices of bought devices and their sales arrive as numbers or as texts. A text is read as the
// backend writes it ("150.500" stays 150.5) or as German input ("12,500" is 12.5, "1.234,56" is
// 1234.56). Absent or null is 0, as no price; a text that is no number fails the record naming the
// key, because reading it as 0 would write 0 back over the stored price.
inline double lenientPrice(const wire::Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    if (it->is_number())
        return it->get<double>();
    const QString text =
        it->is_string() ? wire::toQString(it->get_ref<const std::string &>()) : wire::toQString(it->dump());
    if (const std::optional<double> value = parseStoredNumber(text))
        return *value;
    throw wire::ReadError("key \"" + std::string(key) + "\": not a price: \"" + text.toStdString() + "\"");
}

} // namespace wire
