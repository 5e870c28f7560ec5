#include "features/jobs/blocs/custom_field_controller.h"

#include "core/bloc/text_controller.h"

namespace jobs {

CustomFieldController CustomFieldController::copyWith(OptionalChange<CustomFieldValue> newValue) const
{
    return {controller, newValue.applyTo(value)};
}

ExtraFieldControllers::ExtraFieldControllers(const QList<ExtraField> &fields, QObject *parent)
    : QObject(parent)
{
    m_entries.reserve(fields.size());
    for (const ExtraField &field : fields)
        m_entries.append({field, {new TextController(QString(), this), std::nullopt}});
}

std::optional<CustomFieldController> ExtraFieldControllers::find(const ExtraField &field) const
{
    for (const Entry &entry : m_entries) {
        if (entry.field == field)
            return entry.input;
    }
    return std::nullopt;
}

bool ExtraFieldControllers::replace(const ExtraField &field, const CustomFieldController &input)
{
    for (Entry &entry : m_entries) {
        if (entry.field == field) {
            entry.input = input;
            return true;
        }
    }
    return false;
}

} // namespace jobs
