#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "components/field_table.h"
#include "features/jobs/dialogs/job_dialog_body.h"
#include "job_repository/models/delivery_note.h"
#include "job_repository/models/delivery_target.h"

class ContainerIconButton;
class QLabel;

namespace jobs {

class AddJobBloc;

// "Lieferschein erstellen": the delivery note that hands the device to an outside workshop, and the
// job's access PIN for that workshop's public page. Hands note and PIN to the editor; writes nothing
// itself but deletes stored workshops on request.
class ThirdPartyDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit ThirdPartyDialog(AddJobBloc *editor, QWidget *parent = nullptr);

    std::optional<DeliveryTarget> chosenTarget() const { return m_target; }
    QString chosenTask() const { return m_task; }

Q_SIGNALS:
    // After the note and PIN (or their removal) were handed to the editor.
    void done();

private:
    void buildWorkshopField();
    void buildNewWorkshopFields();
    void buildTaskSection();
    // "Lieferschein löschen" only for a stored note.
    void buildButtons(bool withDelete);
    void chooseTarget(const std::optional<DeliveryTarget> &target);
    void chooseTask(const QString &task);
    void create();
    void remove();
    QCoro::Task<void> deleteTarget(QString deliveryTargetId);

    AddJobBloc *m_editor;
    std::optional<DeliveryTarget> m_target;
    QString m_task;
    CustomTextField *m_workshop = nullptr;
    QLabel *m_workshopMark = nullptr;
    QWidget *m_newWorkshop = nullptr;
    CustomTextField *m_company = nullptr;
    CustomTextField *m_taskField = nullptr;
    CustomTextField *m_details = nullptr;
    FieldTable *m_table = new FieldTable(this);
    // The stored note, whose free text the form edits, and the new workshop typed in its place when
    // none is chosen; that one starts empty.
    RecordDraft<DeliveryNote> m_note;
    RecordDraft<DeliveryTarget> m_newTarget{m_table};
};

// True after "Lieferschein erstellen" passed its check or after "Lieferschein löschen".
QCoro::Task<bool> showThirdPartyDialog(QWidget *from, AddJobBloc *editor);

} // namespace jobs
