#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "features/jobs/dialogs/job_dialog_body.h"

class ContainerIconButton;
class CustomTextField;
class QWidget;

namespace jobs {

class AddJobBloc;

// What the down payment dialog hands back: the amount paid in advance and whether it was paid outside
// the till (then no receipt exists).
struct DownPaymentResult {
    double amount = 0;
    bool paidExternally = false;
    bool operator==(const DownPaymentResult &) const = default;
};

// "Anzahlung": the amount a customer paid in advance. Follows the editor's state: once a down payment
// is recorded the amount is read-only and the buttons are gone.
class DownPaymentDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit DownPaymentDialog(AddJobBloc *editor, QWidget *parent = nullptr);

Q_SIGNALS:
    // Only for a readable amount: an empty or unreadable one shows its message and stays.
    void chosen(DownPaymentResult result);

private:
    void render();
    void choose(bool paidExternally);

    AddJobBloc *m_editor;
    CustomTextField *m_amount = nullptr;
    QWidget *m_buttons = nullptr;
};

// "Preis der Reparatur": sets the repair price by hand, or removes it with an empty field.
class JobSumDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit JobSumDialog(AddJobBloc *editor, QWidget *parent = nullptr);

Q_SIGNALS:
    void applied();

private:
    void apply();

    AddJobBloc *m_editor;
    CustomTextField *m_sum = nullptr;
};

// None when the dialog was closed without a choice.
QCoro::Task<std::optional<DownPaymentResult>> showDownPaymentDialog(QWidget *from, AddJobBloc *editor);
QCoro::Task<void> showJobSumDialog(QWidget *from, AddJobBloc *editor);

} // namespace jobs
