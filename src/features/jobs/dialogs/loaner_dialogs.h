#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "features/jobs/dialogs/job_dialog_body.h"
#include "loaner_repository/models/loaner.h"

class CustomTextField;
class QLabel;

namespace jobs {

class AddJobBloc;

// "Leihgerät": assigns a free loaner to the job or gives the saved one back; the job saves it.
class LoanerDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit LoanerDialog(AddJobBloc *editor, QWidget *parent = nullptr);

    std::optional<Loaner> selectedLoaner() const { return m_selected; }

Q_SIGNALS:
    void done();

private:
    void select(const std::optional<Loaner> &loaner);

    AddJobBloc *m_editor;
    std::optional<Loaner> m_selected;
    CustomTextField *m_field = nullptr;
    QLabel *m_mark = nullptr;
};

// "Leihgerät zurückgegeben?": whether the customer brought the loaner back.
class LoanerReturnedDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit LoanerReturnedDialog(const QString &loanerName, QWidget *parent = nullptr);

Q_SIGNALS:
    void answered(bool returned);
};

// True after "Speichern" or "Zurückgeben".
QCoro::Task<bool> showLoanerDialog(QWidget *from, AddJobBloc *editor);
// True only for "Zurückgegeben"; the close icon counts as no.
QCoro::Task<bool> showLoanerNotReturnedDialog(QWidget *from, QString loanerName);

} // namespace jobs
