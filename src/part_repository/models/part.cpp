/*
 * Holds the small helpers of the part model: the status text, the changed copy and the display
 * text.
 */
#include "part_repository/models/part.h"

#include "core/utils/enum_texts.h"

QString partAvailabilityStatusText(PartAvailabilityStatus status)
{
    // The order must follow the enumerators, since a status is matched to its text by position.
    static constexpr std::array texts{"PartAvailabilityStatus.available", "PartAvailabilityStatus.warning",
                                      "PartAvailabilityStatus.notAvailable"};
    return enumText(status, texts);
}

Part Part::copyWith(std::optional<QString> partNumber, std::optional<bool> favorite, std::optional<bool> hidden) const
{
    Part copy = *this;
    // Tests whether a value was given, not what it is, so false can be passed to clear a flag.
    if (partNumber)
        copy.partNumber = *partNumber;
    if (favorite)
        copy.favorite = *favorite;
    if (hidden)
        copy.hidden = *hidden;
    return copy;
}

QString Part::toString() const
{
    return partNumber + QStringLiteral("   ") + name;
}
