#include "job_repository/models/job_checklist.h"

#include "core/bloc/replace_if_given.h"
#include "core/json/wire.h"

using wire::Json;

JobChecklist JobChecklist::fromJson(const Json &json)
{
    JobChecklist item;
    item.jobChecklistItemId = wire::requireString(json, "job_checklist_item_id");
    item.criteria = wire::requireString(json, "criteria");
    item.notes = wire::stringOr(json, "notes");
    item.before = wire::requireInt32(json, "before");
    item.after = wire::requireInt32(json, "after");
    return item;
}

Json JobChecklist::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "job_checklist_item_id", jobChecklistItemId);
    json["criteria"] = wire::toStd(criteria);
    json["notes"] = wire::toStd(notes);
    json["before"] = before;
    json["after"] = after;
    return json;
}

JobChecklist JobChecklist::copyWith(std::optional<int> newAfter, std::optional<int> newBefore,
                                    std::optional<QString> newNotes) const
{
    JobChecklist copy = *this;
    replaceIfGiven(copy.after, newAfter);
    replaceIfGiven(copy.before, newBefore);
    replaceIfGiven(copy.notes, newNotes);
    return copy;
}
