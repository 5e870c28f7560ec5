#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>

#include "components/custom_text_field.h"
#include "components/suggestion.h"
#include "core/bloc/optional_change.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/job_editor_parts.h"

namespace jobs::jobscreen {

// A record of the job that the editor picks in a text field (customer, storage place, device,
// condition, process). Every such picker treats the holder alike: a pick sets the record, typing over
// a chosen record clears it at once, and leaving the field stores what the field took.
template <typename Record> class JobRecordPicker {
public:
    JobRecordPicker(QPointer<AddJobBloc> bloc, OptionalChange<Record> ChangeData::*change,
                    std::optional<Record> AddJobState::*chosen)
        : m_bloc(std::move(bloc))
        , m_change(change)
        , m_chosen(chosen)
    {
    }

    bool hasChoice() const { return (m_bloc->state().*m_chosen).has_value(); }

    // Hands the picked record to the holder; none clears it.
    void choose(const std::optional<SuggestionItem> &item) const
    {
        ChangeData data;
        data.*m_change =
            item ? OptionalChange<Record>(item->value.template value<Record>()) : OptionalChange<Record>(cleared);
        m_bloc->add(data);
    }

    // The focus-lost handler of `*field` (read when the field is left, so it may be set after this
    // call): the holder takes what the field reports it took, a record or none. A field left untouched
    // reports nothing and the holder keeps its record; while the job awaits its signature nothing
    // changes.
    std::function<void(std::optional<SuggestionResult>, int)> focusLost(CustomTextField *const *field) const
    {
        const JobRecordPicker picker = *this;
        return [picker, field](std::optional<SuggestionResult> result, int taken) {
            if (!result || !picker.m_bloc)
                return;
            if (picker.m_bloc->state().status == AddJobStatus::awaitingSignature) {
                // Nothing changes while the job awaits its signature: the field shows again what it holds.
                const std::optional<Record> &held = picker.m_bloc->state().*picker.m_chosen;
                (*field)->setText(held ? held->toString() : QString());
                return;
            }
            const std::function<void(const SuggestionItem &)> take = [picker](const SuggestionItem &item) {
                picker.choose(item);
            };
            if (!takeHighlighted(*field, result, taken, take) && picker.hasChoice())
                picker.choose(std::nullopt);
        };
    }

    // Typing in `field` over the chosen record clears it in the holder at once.
    void clearWhenTyped(CustomTextField *field, QObject *context) const
    {
        const JobRecordPicker picker = *this;
        QObject::connect(field, &CustomTextField::changed, context, [picker] {
            if (picker.hasChoice())
                picker.choose(std::nullopt);
        });
    }

private:
    QPointer<AddJobBloc> m_bloc;
    OptionalChange<Record> ChangeData::*m_change;
    std::optional<Record> AddJobState::*m_chosen;
};

} // namespace jobs::jobscreen
