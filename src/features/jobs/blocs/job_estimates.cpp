/*
 * Loads a job's cost estimates, keeps track of the options a customer picks and records the shop's
 * answer to an outside estimate. The handlers hold no data of their own: they read the editor's
 * state afresh and write back through the port. For an accepted estimate, `askForOptions` copies
 * the stored option groups into that state, the toggles work on the copy, and `withChosenOptions`
 * writes it into the job's first estimate.
 */
#include "features/jobs/blocs/job_estimates.h"

#include "core/logging/logger.h"
#include "core/utils/shown_error.h"
#include "kva_repository/kva_repository.h"
#include "status_repository/status_repository.h"

namespace jobs {

namespace {

// Each group keeps at most one chosen option: the toggled one flips, the others of its group are let go.
KvaGroups toggledGroups(const KvaGroups &groups, int group, int option)
{
    // Builds new lists, so the groups passed in stay as they are. In a group where option 0 is
    // chosen, toggling option 1 turns 0 off and 1 on; toggling 1 again leaves nothing chosen. An
    // unknown `group` changes nothing, while an unknown `option` clears the choice of its group.
    KvaGroups result;
    result.reserve(groups.size());
    for (int g = 0; g < groups.size(); ++g) {
        QList<KvaPosition> options;
        options.reserve(groups[g].size());
        for (int o = 0; o < groups[g].size(); ++o) {
            const KvaPosition &position = groups[g][o];
            if (g != group)
                options.append(position.copyWith());
            else if (o == option)
                options.append(position.copyWith(std::nullopt, !position.selected));
            else
                options.append(position.copyWith(std::nullopt, false));
        }
        result.append(options);
    }
    return result;
}

} // namespace

// The strict comparison keeps the first of equal versions: with open versions 1, 3 and 3 the
// second entry is returned. The result is a copy and does not depend on `job` staying alive.
std::optional<ExternalKVA> openOutsideEstimate(const Job &job)
{
    std::optional<ExternalKVA> open;
    for (const ExternalKVA &estimate : job.externalKvas) {
        if (!estimate.accepted && (!open || estimate.version > open->version))
            open = estimate;
    }
    return open;
}

JobEstimates::JobEstimates(JobEditorPort &editor, std::shared_ptr<KvaRepository> kvas,
                           std::shared_ptr<StatusRepository> statuses, QObject *parent)
    : JobEditorFlow(QStringLiteral("JobEstimates"), editor, parent)
    , m_kvas(std::move(kvas))
    , m_statuses(std::move(statuses))
{
}

void JobEstimates::add(const LoadKvaInfos &event)
{
    run(onLoadKvaInfos(event), QStringLiteral("LoadKvaInfos"));
}

QCoro::Task<void> JobEstimates::onLoadKvaInfos(LoadKvaInfos event)
{
    // The coroutine holds its own reference, so the repository outlives the awaited query.
    const std::shared_ptr<KvaRepository> kvas = m_kvas;
    change({.status = AddJobStatus::loading});
    const AddJobStatus done = event.open ? AddJobStatus::showKvaDialog : AddJobStatus::loaded;
    // The number of the job in the state goes before the separate `jobNumber`. With neither there
    // is nothing to query, yet the requested status is still reported, so the dialog opens all the
    // same.
    const std::optional<QString> number = editor().job ? std::optional(editor().job->jobNumber) : editor().jobNumber;
    if (!number) {
        change({.status = done});
        co_return;
    }
    QList<Kva> loaded;
    try {
        const std::pair<qint64, QList<Kva>> page = co_await guard(kvas->queryKvas(*number));
        loaded = page.second;
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Laden der KVA Infos"), error,
             QStringLiteral("Fehler beim Laden der Kostenvoranschläge (") + shownErrorText(error) + u')', true);
        co_return;
    }
    // The state may have changed during the query, so the job is read again: the estimates join
    // the job as it is now, and edits made meanwhile are kept.
    if (!editor().job) {
        change({.status = done});
        co_return;
    }
    Job::Changes withEstimates;
    withEstimates.kvas = loaded;
    change({.status = done, .job = editor().job->copyWith(withEstimates)});
}

void JobEstimates::add(const ToggleKvaOptionSelection &event)
{
    if (event.required) {
        // Required and optional groups are separate lists, and `event.group` counts within the one
        // that `required` names.
        change({.status = AddJobStatus::loaded,
                .selectedRequiredPositions = toggledGroups(editor().selectedRequiredPositions.value_or(KvaGroups()),
                                                           event.group, event.option)});
    } else {
        change({.status = AddJobStatus::loaded,
                .selectedOptionalPositions = toggledGroups(editor().selectedOptionalPositions.value_or(KvaGroups()),
                                                           event.group, event.option)});
    }
}

void JobEstimates::add(const ResetKvaOptionSelection &)
{
    // After this `withChosenOptions` returns none until `askForOptions` has filled the groups
    // again.
    change(
        {.status = AddJobStatus::loaded, .selectedRequiredPositions = cleared, .selectedOptionalPositions = cleared});
}

void JobEstimates::add(const ChangeToKVAStatus &)
{
    run(onChangeToKvaStatus(), QStringLiteral("ChangeToKVAStatus"));
}

QCoro::Task<void> JobEstimates::onChangeToKvaStatus()
{
    const std::shared_ptr<StatusRepository> statuses = m_statuses;
    // A status already in the state spares the request.
    std::optional<Status> status = editor().kvaStatus;
    if (!status) {
        try {
            status = co_await guard(statuses->getKVAStauts());
        } catch (const std::exception &error) {
            const QString text = QString::fromUtf8(error.what());
            logger().error(text, text, currentStackTrace());
            change({.status = AddJobStatus::error,
                    .message = QStringLiteral("Es konnte kein Status für \"Kostenvoranschlag angelegt\" gefunden "
                                              "werden."),
                    .messageOverride = true});
            co_return;
        }
    }
    // Uses `edit` rather than `change`, because the new status is unsaved work on the job.
    port().edit({.status = AddJobStatus::loaded, .statusElement = *status});
}

void JobEstimates::add(const RespondToThirdPartyKva &event)
{
    // The answer is written into the job's outside estimates, which the job carries to the backend; a
    // saved job is saved right away so that the workshop learns of it.
    change({.status = AddJobStatus::loading});
    const std::optional<ExternalKVA> answered = editor().externalKva;
    std::optional<Job> job = editor().job;
    if (!answered || !job) {
        change({.status = AddJobStatus::loaded});
        return;
    }
    // `job` is a copy, so the mark reaches the editor only with the change below. That change also
    // clears `externalKva`, and a second answer then ends at the early return above.
    for (ExternalKVA &estimate : job->externalKvas) {
        if (estimate.externalKvaId == answered->externalKvaId)
            estimate.accepted = event.accepted;
    }
    change({.status = AddJobStatus::loaded, .job = *job, .externalKva = cleared});
    // Comes after the change, so the state already holds the answer when the save is asked for.
    port().requestSave();
}

// Only a move into an accepting status counts: from stored index 3 to an accepting 5 asks, from 5
// to 5 does not. A stored job without status has no index, which differs from every index, so it
// counts as a move. The emptiness check must stand before `first()`.
bool JobEstimates::needsOptions(const Job &edited, const std::optional<Job> &stored, bool advancedKva)
{
    const std::optional<int> storedIndex =
        stored && stored->status ? std::optional(stored->status->statusIndex) : std::nullopt;
    return advancedKva && stored && edited.status && edited.status->statusIndex != storedIndex &&
           edited.status->type == StatusType::kvaAccepted && !stored->kvas.isEmpty() &&
           !stored->kvas.first().requiredPositions.isEmpty();
}

// The presence of required groups decides, and an empty list counts as absent. A job without
// estimates comes back unchanged.
std::optional<Job> JobEstimates::withChosenOptions(Job edited) const
{
    const std::optional<KvaGroups> &required = editor().selectedRequiredPositions;
    if (!required || required->isEmpty())
        return std::nullopt;
    if (!edited.kvas.isEmpty()) {
        edited.kvas[0] =
            edited.kvas[0].copyWith(*required, editor().selectedOptionalPositions.value_or(KvaGroups()), edited.status);
    }
    return edited;
}

// `stored` must have at least one estimate, which `needsOptions` makes sure of. Groups from an
// earlier choice are replaced by the stored ones.
void JobEstimates::askForOptions(const Job &stored)
{
    const Kva &first = stored.kvas.first();
    change({.status = AddJobStatus::kvaSelectOptions,
            .selectedRequiredPositions = first.requiredPositions,
            .selectedOptionalPositions = first.optionalPositions});
}

} // namespace jobs
