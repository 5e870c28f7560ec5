/*
 * Holds the behaviour of the status model: conversion between type and index, the German texts for
 * the types, comparison by value, exchange with the wire entity and the columns of a CSV import.
 * The type's number ties much of this together, since the names, labels and descriptions are all
 * plain lists in enum order. A new type therefore has to be added to each of them at the same
 * position, along with the type count.
 */
#include "status_repository/models/status.h"

#include <array>

#include "core/utils/shared_fields.h"
#include "csv_import/csv_import_attribute.h"
#include "status_repository/entities/status_entity.h"

namespace {

// Comparing the shared pointers directly would compare addresses, so two equal statuses read
// separately would differ. This compares the contents instead, which leads back through
// StatusFields::operator== to the next nested level and ends where a pointer is null. One null and
// one set pointer are unequal.
bool sameNested(const std::shared_ptr<const Status> &a, const std::shared_ptr<const Status> &b)
{
    if (a && b)
        return *a == *b;
    return !a && !b;
}

} // namespace

std::optional<StatusType> statusTypeFromIndex(qint64 index)
{
    // The range is checked on the full 64-bit value before the cast: 7 gives deviceSend, -1 and 8
    // give none.
    if (index < 0 || index >= statusTypeCount)
        return std::nullopt;
    return StatusType(index);
}

// The enumerators have no explicit values and count from 0, so reordering them changes the numbers
// sent to the backend.
int statusTypeIndex(StatusType type)
{
    return int(type);
}

QString statusTypeText(StatusType type)
{
    // The array's size is fixed by statusTypeCount. Too many names fail to compile, but a missing
    // one leaves a null entry at the end without any error.
    static const std::array<const char *, statusTypeCount> names = {
        "defaultStatus",    "kvaAsked", "kvaAccepted",       "kvaDeclinedReturn",
        "kvaDeclinedTrash", "inRepair", "createdExternally", "deviceSend",
    };
    return QStringLiteral("StatusType.") + QString::fromLatin1(names.at(std::size_t(type)));
}

const QStringList &statusTypes()
{
    // Built on the first call and kept, so the returned reference stays valid. The number in each
    // text is typed by hand and must match the entry's position.
    static const QStringList labels = {
        QStringLiteral("Allgemeiner Status - 0"),
        QStringLiteral("KVA angefordert - 1"),
        QStringLiteral("KVA angenommen - 2"),
        QStringLiteral("KVA abgelehnt - Gerät zurück - 3"),
        QStringLiteral("KVA abgelehnt - Gerät entsorgen - 4"),
        QStringLiteral("Reparatur - 5"),
        QStringLiteral("Extern angelegt - 6"),
        QStringLiteral("Gerät versendet - 7"),
    };
    return labels;
}

const QStringList &statusTypesDescription()
{
    // Entry n explains type n, in step with the labels above.
    static const QStringList descriptions = {
        QStringLiteral("Der Typ 0 signalisiert einen Status, der keine besonderen Funktionen hat, und sollte "
                       "standardmäßig gewählt werden."),
        QStringLiteral("Beim Speichern eines Auftrags mit einem Status vom Typ 1 wird automatisch eine E-Mail "
                       "versendet und eine Auswahl in der Online Verfolgung angezeigt."),
        QStringLiteral("Der Status vom Typ 2 wird vom Kunden ausgewählt, wenn er den KVA bestätigt."),
        QStringLiteral("Der Status vom Typ 3 wird vom Kunden ausgewählt, wenn er den KVA ablehnt, und sein Gerät "
                       "zurück möchte."),
        QStringLiteral("Der Status vom Typ 4 wird vom Kunden ausgewählt, wenn er den KVA ablehnt, und sein Gerät "
                       "nicht zurück möchte."),
        QStringLiteral("Ein Status vom Typ 5 wird verwendet, um die Reparatur zu kennzeichnen, und damit die "
                       "Statistiken zu aktualisieren."),
        QStringLiteral("Wird ein Auftrag im online Kiosk Mode angelegt, wird der Status vom Typ 6 verwendet, um "
                       "dies zu kennzeichnen."),
        QStringLiteral("Beim Speichern eines Auftrags mit einem Status vom Typ 7 wird beim Benachrichtigen nach "
                       "einer Trackingnummer gefragt, die in der E-Mail steht."),
    };
    return descriptions;
}

bool StatusFields::operator==(const StatusFields &other) const
{
    // Written out because a defaulted comparison would compare the nested pointers by address. A
    // field added to StatusFields must be added here by hand, or changes to it go unnoticed in
    // comparisons.
    return name == other.name && statusIndex == other.statusIndex && type == other.type &&
           repeatTime == other.repeatTime && color == other.color && external == other.external &&
           internal == other.internal && emailText == other.emailText &&
           automaticNotification == other.automaticNotification && clearStorage == other.clearStorage &&
           sameNested(nextStatus, other.nextStatus) && sameNested(appointmentStatus, other.appointmentStatus);
}

Status Status::fromEntity(const StatusEntity &entity)
{
    // Model and entity both derive from StatusFields, so the shared part carries over as a whole
    // and no field is listed here.
    return fromSharedFields<Status, StatusFields>(entity);
}

StatusEntity Status::toEntity() const
{
    return fromSharedFields<StatusEntity, StatusFields>(*this);
}

QList<CsvImportAttribute> Status::csvFields()
{
    // The position of an entry decides which file column it is matched to, so inserting or moving
    // one shifts the columns after it. The order differs from the JSON record, and so do some
    // keys: "emailText" and "notification" here stand against "email_text" and
    // "automatic_notification" there, so the two sets can't be interchanged.
    return positionalCsvFields({
        requiredCsvColumn("Index", "status_index", CsvImportAttributeType::integer),
        requiredCsvColumn("Name", "name", CsvImportAttributeType::generic),
        requiredCsvColumn("repeatTime", "repeat_time", CsvImportAttributeType::integer),
        requiredCsvColumn("Typ", "type", CsvImportAttributeType::integer),
        requiredCsvColumn("Intern Verfügbar", "internal", CsvImportAttributeType::boolean),
        requiredCsvColumn("Extern Verfügbar", "external", CsvImportAttributeType::boolean),
        optionalCsvColumn("Email Text", "emailText", CsvImportAttributeType::generic),
        optionalCsvColumn("Farbe", "color", CsvImportAttributeType::hexColor),
        requiredCsvColumn("Automatische Benachrichtigung", "notification", CsvImportAttributeType::boolean),
        optionalCsvColumn("Lagerfach leeren", "clear_storage", CsvImportAttributeType::boolean),
        optionalCsvColumn("Nächster Status", "next_status_index", CsvImportAttributeType::generic),
        optionalCsvColumn("Terminbuchung", "appointment_status_index", CsvImportAttributeType::generic),
    });
}
