#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "features/jobs/blocs/job_editor_flow.h"

class KvaRepository;
class StatusRepository;

namespace jobs {

// The outside workshop's estimate the editor offers for `job`: the newest one not answered yet.
std::optional<ExternalKVA> openOutsideEstimate(const Job &job);

// The cost estimates of the job editor: the saved job's estimates loaded for the estimate dialogs, the
// customer's choice of options when an estimate is accepted, the status of an estimate asked for, and
// the shop's answer to an outside workshop's estimate.
class JobEstimates : public JobEditorFlow {
    Q_OBJECT

public:
    JobEstimates(JobEditorPort &editor, std::shared_ptr<KvaRepository> kvas, std::shared_ptr<StatusRepository> statuses,
                 QObject *parent);

    void add(const LoadKvaInfos &event);
    void add(const ToggleKvaOptionSelection &event);
    void add(const ResetKvaOptionSelection &event);
    void add(const ChangeToKVAStatus &event);
    void add(const RespondToThirdPartyKva &event);

    // When `edited` accepts the stored job's first estimate and that estimate has required options
    // (shops with grouped estimates only): the estimate with the options the customer chose and the
    // accepted status, or none while the choice is still to be made.
    static bool needsOptions(const Job &edited, const std::optional<Job> &stored, bool advancedKva);
    std::optional<Job> withChosenOptions(Job edited) const;
    // Asks the page for the customer's choice of the stored job's first estimate's options.
    void askForOptions(const Job &stored);

private:
    QCoro::Task<void> onLoadKvaInfos(LoadKvaInfos event);
    QCoro::Task<void> onChangeToKvaStatus();

    std::shared_ptr<KvaRepository> m_kvas;
    std::shared_ptr<StatusRepository> m_statuses;
};

} // namespace jobs
