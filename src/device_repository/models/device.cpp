#include "device_repository/models/device.h"

#include "device_repository/entities/device_entity.h"

Device Device::copyWith(const Manufacturer &manufacturer) const
{
    Device copy = *this;
    copy.manufacturer = manufacturer;
    return copy;
}

QString Device::toString() const
{
    return group + QStringLiteral("   ") + manufacturer.name + u' ' + model;
}

QString Device::tagsAsCommaList() const
{
    return tags.join(QStringLiteral(", "));
}

Device Device::fromEntity(const DeviceEntity &entity)
{
    return {entity.group,       entity.model,    entity.tags,    entity.manufacturer,
            entity.errorPrices, entity.deviceId, entity.imageUrl};
}

DeviceEntity Device::toEntity() const
{
    return {group, model, tags, manufacturer, errorPrices, deviceId, imageUrl};
}
