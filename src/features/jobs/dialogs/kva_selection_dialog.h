#pragma once

#include <QCoro/QCoroTask>

#include "features/jobs/dialogs/job_dialog_body.h"
#include "features/jobs/dialogs/kva_dialog.h"

class QToolButton;
class QVBoxLayout;

namespace jobs {

// "Bestehende Kostenvoranschläge": the job's estimates (the pending one first) with their prices and
// the customer's answer; opens one, starts a new one once all are answered, or starts an invoice.
class KVASelectionDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit KVASelectionDialog(KvaDialogContext context, QWidget *parent = nullptr);

    // The estimates as listed: the pending one, then the job's, latest first.
    QList<Kva> rows() const;

Q_SIGNALS:
    void done(bool result);

private:
    void rebuild();
    QCoro::Task<void> openEstimate(std::optional<Kva> estimate);
    QCoro::Task<void> startInvoice(Kva estimate);

    KvaDialogContext m_context;
    QToolButton *m_newButton = nullptr;
    QWidget *m_rows = nullptr;
};

QCoro::Task<bool> showKVASelectionDialog(QWidget *from, KvaDialogContext context);

} // namespace jobs
