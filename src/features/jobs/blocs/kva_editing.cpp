#include "features/jobs/blocs/kva_editing.h"

#include <algorithm>

#include "core/utils/german_number.h"

namespace jobs {

namespace kvaedit {

bool isEditable(const std::optional<Kva> &opened)
{
    if (!opened || !opened->kvaId)
        return true;
    const StatusType type = opened->status.type;
    return type != StatusType::kvaAccepted && type != StatusType::kvaDeclinedReturn &&
           type != StatusType::kvaDeclinedTrash;
}

bool isSimpleMode(const std::optional<Kva> &opened, bool advancedKva)
{
    return !advancedKva && (!opened || opened->requiredPositions.isEmpty());
}

qint64 storedVersion(const std::optional<Kva> &opened, const std::optional<Job> &job)
{
    if (opened)
        return opened->version;
    if (!job || job->kvas.isEmpty())
        return 0;
    // The backend's list order is no promise: two estimates must never share a version.
    qint64 highest = job->kvas.first().version;
    for (const Kva &kva : job->kvas)
        highest = std::max(highest, kva.version);
    return highest + 1;
}

KvaPosition emptyOption(int index, const QString &priceText)
{
    KvaPosition option;
    option.index = index;
    option.optionPriceText = priceText;
    return option;
}

namespace {

KvaGroups kvaEditCopyGroups(const KvaGroups &groups)
{
    KvaGroups copy;
    for (const QList<KvaPosition> &group : groups) {
        QList<KvaPosition> options;
        for (const KvaPosition &option : group)
            options.append(option.copyWith());
        copy.append(options);
    }
    return copy;
}

bool kvaEditValidGroup(const KvaGroups &groups, int group)
{
    return group >= 0 && group < groups.size();
}

} // namespace

KvaGroups initialRequired(const std::optional<Kva> &opened, bool advancedKva)
{
    KvaGroups groups = opened ? kvaEditCopyGroups(opened->requiredPositions) : KvaGroups();
    if (!advancedKva)
        return groups;
    if (!opened) {
        groups.append(QList<KvaPosition>{emptyOption(0, QString())});
    } else if (opened->requiredPositions.isEmpty()) {
        KvaPosition option = emptyOption(0, formatDecimal(opened->kvaPrice));
        option.optionDescription = opened->kvaDescription.value_or(QString());
        option.descriptionText = option.optionDescription;
        option.optionPrice = opened->kvaPrice;
        groups.append(QList<KvaPosition>{option});
    }
    return groups;
}

KvaGroups initialOptional(const std::optional<Kva> &opened)
{
    return opened ? kvaEditCopyGroups(opened->optionalPositions) : KvaGroups();
}

KvaGroups mergeWithNext(KvaGroups groups, int group)
{
    if (!kvaEditValidGroup(groups, group) || group + 1 >= groups.size())
        return groups;
    groups[group].append(groups.at(group + 1));
    groups.removeAt(group + 1);
    return groups;
}

KvaGroups splitAfter(KvaGroups groups, int group, int option)
{
    if (!kvaEditValidGroup(groups, group) || option < 0 || option + 1 >= groups.at(group).size())
        return groups;
    const QList<KvaPosition> rest = groups.at(group).mid(option + 1);
    groups[group] = groups.at(group).mid(0, option + 1);
    groups.insert(group + 1, rest);
    return groups;
}

KvaGroups removeOption(KvaGroups groups, int group, int option)
{
    if (!kvaEditValidGroup(groups, group) || option < 0 || option >= groups.at(group).size())
        return groups;
    if (groups.at(group).size() == 1)
        groups.removeAt(group);
    else
        groups[group].removeAt(option);
    return groups;
}

KvaGroups moveGroup(KvaGroups groups, int from, int to)
{
    if (!kvaEditValidGroup(groups, from) || to < 0 || to > groups.size())
        return groups;
    const QList<KvaPosition> moved = groups.takeAt(from);
    groups.insert(to > from ? to - 1 : to, moved);
    return groups;
}

KvaGroups addGroup(KvaGroups groups)
{
    groups.append(QList<KvaPosition>{emptyOption(static_cast<int>(groups.size()), formatDecimal(0))});
    return groups;
}

Kva buildKva(const std::optional<Kva> &opened, const QString &jobNumber, const KvaDraft &draft, const Status &status,
             qint64 version, const QDateTime &now)
{
    const auto applied = [](const KvaGroups &groups) {
        KvaGroups result;
        for (const QList<KvaPosition> &group : groups) {
            QList<KvaPosition> options;
            for (const KvaPosition &option : group)
                options.append(option.applyTextEditingControllers());
            result.append(options);
        }
        return result;
    };
    KvaData data;
    data.kvaId = opened ? opened->kvaId : std::nullopt;
    data.jobNumber = jobNumber;
    data.status = status;
    data.kvaNet = draft.net;
    // An empty price field means no base price; the dialog refuses unreadable text before this.
    data.kvaPrice = parseGermanNumber(draft.priceText).value_or(0);
    data.kvaDescription = draft.description;
    data.declineReason = std::nullopt;
    data.requiredPositions = applied(draft.required);
    data.optionalPositions = applied(draft.optional);
    data.onlyParentCustomer = draft.onlyParent;
    data.version = version;
    data.createdAt = now;
    return Kva(data);
}

bool requiredChoiceComplete(const std::optional<KvaGroups> &required)
{
    for (const QList<KvaPosition> &group : required.value_or(KvaGroups())) {
        const auto chosen = std::count_if(group.begin(), group.end(), [](const KvaPosition &o) { return o.selected; });
        if (chosen != 1)
            return false;
    }
    return true;
}

bool canStartNew(const std::optional<Job> &job, const std::optional<Kva> &pending)
{
    if (pending)
        return false;
    return !job || job->kvas.isEmpty() || job->kvas.first().status.type != StatusType::kvaAsked;
}

} // namespace kvaedit

} // namespace jobs
