#pragma once

#include <QCoro/QCoroTask>

#include "features/jobs/dialogs/job_dialog_body.h"
#include "features/jobs/dialogs/kva_dialog.h"

namespace jobs {

// "Optionen auswählen": the options the customer chose, before the job goes into the accepted
// status. Every required group needs exactly one choice.
class KvaSelectOptionDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit KvaSelectOptionDialog(KvaDialogContext context, QWidget *parent = nullptr);

    // Accepts the choices (true) or shows why not and stays open (false).
    bool confirm();

Q_SIGNALS:
    void done(bool result);

private:
    void rebuild();

    KvaDialogContext m_context;
    QWidget *m_groups = nullptr;
};

QCoro::Task<bool> showKvaSelectOptionDialog(QWidget *from, KvaDialogContext context);

} // namespace jobs
