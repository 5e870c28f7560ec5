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
// a chosen record clears it at once, and leaving the field without a chosen record takes the
// highlighted match.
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
    // call). A selection that is still there was not typed over, and stays; while the job awaits its
    // signature nothing changes. Without a highlighted match the typed text stays, with the field's
    // offer to create the record, and `clearUnmatched` clears the record as well.
    std::function<void(std::optional<SuggestionResult>, int)> focusLost(CustomTextField *const *field,
                                                                        bool clearUnmatched) const
    {
        const JobRecordPicker picker = *this;
        return [picker, field, clearUnmatched](std::optional<SuggestionResult> result, int highlighted) {
            if (!result || !picker.m_bloc || picker.m_bloc->state().status == AddJobStatus::awaitingSignature ||
                picker.hasChoice())
                return;
            const std::function<void(const SuggestionItem &)> take = [picker](const SuggestionItem &item) {
                picker.choose(item);
            };
            if (!takeHighlighted(*field, result, highlighted, take) && clearUnmatched)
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
