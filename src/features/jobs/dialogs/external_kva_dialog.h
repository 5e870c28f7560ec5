#pragma once

#include <QCoro/QCoroTask>

#include "features/jobs/dialogs/job_dialog_body.h"
#include "features/jobs/dialogs/kva_dialog.h"
#include "job_repository/models/external_kva.h"

namespace jobs {

// "Third Party Kostenvoranschlag": the estimate an outside workshop made for the job, to accept,
// decline or decide later.
class ExternalKVADialog : public JobDialogBody {
    Q_OBJECT

public:
    ExternalKVADialog(KvaDialogContext context, ExternalKVA estimate, QWidget *parent = nullptr);

Q_SIGNALS:
    void finished();

private:
    void addAnswerButtons();

    KvaDialogContext m_context;
    ExternalKVA m_estimate;
};

// Shows the editor's outside estimate; completes with false when it closed (it never has a result).
QCoro::Task<bool> showExternalKVADialog(QWidget *from, KvaDialogContext context);

} // namespace jobs
