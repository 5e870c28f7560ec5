#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "job_repository/models/job.h"
#include "kva_repository/models/kva.h"

namespace jobs {

// The working rules of the cost-estimate dialogs, kept apart from the widgets so that the group
// operations and the choice check can be tested on their own.
namespace kvaedit {

// The estimate has been answered by the customer (accepted or declined) and is kept as it was. The
// pending estimate (no id yet) and a new one stay editable.
bool isEditable(const std::optional<Kva> &opened);

// Without grouped estimates in the shop, a new or flat estimate is edited as one price and a text.
bool isSimpleMode(const std::optional<Kva> &opened, bool advancedKva);

// The version stored with the estimate: the opened one's, else one above the job's latest, else 0.
// The dialog shows it counted from 1.
qint64 storedVersion(const std::optional<Kva> &opened, const std::optional<Job> &job);

// An empty option at group place `index` whose price field reads `priceText`.
KvaPosition emptyOption(int index, const QString &priceText);

// The groups as the dialog starts editing them: copies of the opened estimate's groups; with grouped
// estimates switched on, a new estimate starts with one empty required group, and a flat estimate
// with one group holding its price and description.
KvaGroups initialRequired(const std::optional<Kva> &opened, bool advancedKva);
KvaGroups initialOptional(const std::optional<Kva> &opened);

// Appends the options of the group after `group` to it and drops that group.
KvaGroups mergeWithNext(KvaGroups groups, int group);
// Cuts `group` after `option`: the rest becomes a group of its own right behind it.
KvaGroups splitAfter(KvaGroups groups, int group, int option);
// Drops one option; a group left empty goes with it.
KvaGroups removeOption(KvaGroups groups, int group, int option);
// Moves a group as a dragged list item lands: taken out at `from`, put in before the item that was at
// `to` (so `to` is the count of groups to move it to the end).
KvaGroups moveGroup(KvaGroups groups, int from, int to);
// Appends a group with one new option, its price field "0,00".
KvaGroups addGroup(KvaGroups groups);

// What "Speichern" hands over: every option rebuilt from its fields (choices cleared), the status
// asked again, no decline reason, created now.
struct KvaDraft {
    QString priceText;
    QString description;
    KvaGroups required;
    KvaGroups optional;
    bool net = false;
    bool onlyParent = false;
};
Kva buildKva(const std::optional<Kva> &opened, const QString &jobNumber, const KvaDraft &draft, const Status &status,
             qint64 version, const QDateTime &now);

// Every required group holds exactly one choice; none counts as no groups.
bool requiredChoiceComplete(const std::optional<KvaGroups> &required);

// A new estimate may be started only when none is pending and the job's latest is answered.
bool canStartNew(const std::optional<Job> &job, const std::optional<Kva> &pending);

} // namespace kvaedit

} // namespace jobs
