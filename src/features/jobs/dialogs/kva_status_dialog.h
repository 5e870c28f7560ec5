#pragma once

#include <QCoro/QCoroTask>

#include "features/jobs/dialogs/job_dialog_body.h"

namespace jobs {

class AddJobBloc;

// "Status automatisch anpassen?": after an estimate was handed over for a saved job, whether the job
// goes into the status in which the customer is told about it.
class KVAStatusDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit KVAStatusDialog(AddJobBloc *bloc, QWidget *parent = nullptr);

Q_SIGNALS:
    void finished();
};

// Completes when the question was answered or closed.
QCoro::Task<void> showKVAStatusDialog(QWidget *from, AddJobBloc *bloc);

} // namespace jobs
