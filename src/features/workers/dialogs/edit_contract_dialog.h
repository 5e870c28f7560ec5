#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include "components/field_table.h"
#include "user_repository/models/work_contract.h"

class CustomTextField;
class DateTimePickers;
class DialogService;
class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace workers {

class AddWorkerBloc;

// One work contract's conditions; saving sends SaveContract to the editor's holder.
class EditContractDialog : public QWidget {
    Q_OBJECT

public:
    EditContractDialog(AddWorkerBloc &bloc, std::shared_ptr<DialogService> dialogs,
                       std::shared_ptr<DateTimePickers> pickers, QString email, std::optional<WorkContract> contract,
                       QWidget *parent = nullptr);

    CustomTextField *field(const QString &name) const;
    void setStartDate(const QDate &day);
    // An end before the start is refused; none removes the end.
    void setEndDate(const std::optional<QDate> &day);
    QCoro::Task<void> save();

    // "12,5" for 12.5 and "12,0" for 12.
    static QString wageText(double wage);

Q_SIGNALS:
    void finished(bool saved);

private:
    void buildHeading(QVBoxLayout *layout);
    void buildDates(QVBoxLayout *layout);
    void buildFields(QVBoxLayout *layout);
    void buildButtons(QVBoxLayout *layout);
    void refreshDates();
    QCoro::Task<void> pickDay(bool end);

    AddWorkerBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    std::shared_ptr<DateTimePickers> m_pickers;
    QString m_email;
    std::optional<WorkContract> m_contract;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QLabel *m_dateError = nullptr;
    QToolButton *m_clearEnd = nullptr;
    QCheckBox *m_overtime = nullptr;
    FieldTable *m_table = new FieldTable(this);
    RecordDraft<WorkContract> m_draft{m_table, m_contract};
    CustomTextField *m_hours = nullptr;
    CustomTextField *m_vacation = nullptr;
    CustomTextField *m_pause = nullptr;
};

// Opens the dialog; true when it closed after a save.
QCoro::Task<bool> showEditContractDialog(QWidget *context, AddWorkerBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                         QString email, std::optional<WorkContract> contract = std::nullopt);

} // namespace workers
