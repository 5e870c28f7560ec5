/*
 * Converts one checklist criterion to and from JSON through a single field table that reading and
 * writing share, and makes changed copies of it.
 */
#include "job_repository/models/job_checklist.h"

#include "core/bloc/replace_if_given.h"
#include "core/json/wire_fields.h"

using wire::Json;

namespace {

// A field added here is both read and written. A missing "notes" key leaves the struct's default,
// an empty text.
constexpr auto jobChecklistFields =
    std::make_tuple(wire::field("job_checklist_item_id", &JobChecklist::jobChecklistItemId, wire::Written::whenSet),
                    wire::field("criteria", &JobChecklist::criteria),
                    wire::field("notes", &JobChecklist::notes, wire::WhenAbsent::keepDefault),
                    wire::field("before", &JobChecklist::before), wire::field("after", &JobChecklist::after));

} // namespace

JobChecklist JobChecklist::fromJson(const Json &json)
{
    return wire::readRecord<JobChecklist>(json, jobChecklistFields);
}

Json JobChecklist::toJson() const
{
    return wire::writeRecord(*this, jobChecklistFields);
}

// The results come in the order after, before, the reverse of the struct's fields. Both are ints,
// so swapped arguments compile unnoticed.
JobChecklist JobChecklist::copyWith(std::optional<int> newAfter, std::optional<int> newBefore,
                                    std::optional<QString> newNotes) const
{
    JobChecklist copy = *this;
    replaceIfGiven(copy.after, newAfter);
    replaceIfGiven(copy.before, newBefore);
    replaceIfGiven(copy.notes, newNotes);
    return copy;
}
