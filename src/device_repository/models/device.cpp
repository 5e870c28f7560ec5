/*
 * Provides the text forms of a catalogue device, its conversion to and from the wire entity, and
 * the column lists for its two price imports. The business import is derived from the private one,
 * so a change to the common columns reaches both.
 */
#include "device_repository/models/device.h"

#include "core/utils/shared_fields.h"
#include "csv_import/csv_import_attribute.h"
#include "device_repository/entities/device_entity.h"

// Replaces the manufacturer as a whole, id and logo included; the device itself stays untouched.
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

// Names no single field: whatever DeviceFields holds is taken over, so a new field there needs no
// line here or in toEntity().
Device Device::fromEntity(const DeviceEntity &entity)
{
    return fromSharedFields<Device, DeviceFields>(entity);
}

DeviceEntity Device::toEntity() const
{
    return fromSharedFields<DeviceEntity, DeviceFields>(*this);
}

// The error price entry has to stay last, because csvFieldsB2B() finds it by that position.
QList<CsvImportAttribute> Device::csvFields()
{
    return positionalCsvFields({
        requiredCsvColumn("Gruppe", "group", CsvImportAttributeType::generic),
        requiredCsvColumn("Hersteller", "manufacturer", CsvImportAttributeType::generic),
        requiredCsvColumn("Modell", "model", CsvImportAttributeType::generic),
        optionalCsvColumn("Untergruppen", "tags", CsvImportAttributeType::kommaList),
        optionalCsvColumn("Bild Url", "image_url", CsvImportAttributeType::genericOptional),
        optionalCsvColumn("ID", "device_id", CsvImportAttributeType::genericOptional),
        {.label = QStringLiteral("Erster Fehler"),
         .hint = QStringLiteral("Legen Sie eine Spalte für jeden in Morvantis verfügbaren Fehler an und geben Sie den "
                                "Preis für die Reparatur dieses Fehler ein.\nWählen Sie dann hier die erste dieser "
                                "Spalten aus"),
         .key = QStringLiteral("errorPrices"),
         .required = false,
         .type = CsvImportAttributeType::errorPrice},
    });
}

QList<CsvImportAttribute> Device::csvFieldsB2B()
{
    QList<CsvImportAttribute> fields = csvFields();
    // Marks only the price column as business; the list is a fresh copy, so csvFields() callers
    // are not affected.
    fields.last().secondaryAttribute = CsvSecondaryImportAttribute::b2b;
    return fields;
}
