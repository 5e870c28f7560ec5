#pragma once

#include <optional>

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The kind of input of an extra field; on the wire its index.
enum class ExtraFieldCategory { text, multiline, select, toggle, money };

inline constexpr int extraFieldCategoryCount = 5;

std::optional<ExtraFieldCategory> extraFieldCategoryFromIndex(qint64 index);
int extraFieldCategoryIndex(ExtraFieldCategory category);
// "ExtraFieldCategory.money".
QString extraFieldCategoryText(ExtraFieldCategory category);

// A field the shop defines for a kind of record. Value equality; usable as a hash key.
struct ExtraField {
    QString extraFieldId; // empty until the backend stored the field
    int shopNumber = 0;
    QString domain; // "job" or "bought_device"
    QString fieldName;
    std::optional<QString> description;
    ExtraFieldCategory category = ExtraFieldCategory::text;
    bool required = false;
    std::optional<QStringList> options; // the choices of a select field
    bool printField = false;
    bool exportField = false;

    bool operator==(const ExtraField &) const = default;
};

size_t qHash(const ExtraField &field, size_t seed = 0) noexcept;

// A field goes only with records of its own domain: the backend refuses a job carrying a purchase's
// field and the other way round.
inline bool isJobExtraField(const ExtraField &field)
{
    return field.domain == QLatin1String("job");
}
inline bool isPurchaseExtraField(const ExtraField &field)
{
    return field.domain == QLatin1String("bought_device");
}
