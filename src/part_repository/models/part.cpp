#include "part_repository/models/part.h"

#include "core/utils/enum_texts.h"
#include "part_repository/entities/part_entity.h"

QString partAvailabilityStatusText(PartAvailabilityStatus status)
{
    static constexpr std::array texts{"PartAvailabilityStatus.available", "PartAvailabilityStatus.warning",
                                      "PartAvailabilityStatus.notAvailable"};
    return enumText(status, texts);
}

Part Part::copyWith(std::optional<QString> partNumber, std::optional<bool> favorite, std::optional<bool> hidden) const
{
    Part copy = *this;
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

Part Part::fromEntity(const PartEntity &entity)
{
    return {entity.devices,    entity.partNumber, entity.name,           entity.description,   entity.favorite,
            entity.storage,    entity.quality,    entity.priceBruttoB2C, entity.priceNettoB2B, entity.tax,
            entity.warnAt,     entity.service,    entity.useFractions,   entity.useSerial,     entity.availableCount,
            entity.partStatus, entity.color,      entity.hidden};
}

PartEntity Part::toEntity() const
{
    return {devices,        partNumber,    name,  description, favorite,    storage,      quality,
            priceBruttoB2C, priceNettoB2B, tax,   warnAt,      service,     useFractions, useSerial,
            availableCount, partStatus,    color, hidden,      std::nullopt};
}
