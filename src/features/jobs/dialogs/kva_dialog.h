#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>

#include "components/field_table.h"
#include "components/icons.h"
#include "features/jobs/blocs/kva_editing.h"
#include "features/jobs/dialogs/job_dialog_body.h"
#include "kva_repository/models/kva.h"
#include "shop_repository/models/shop.h"

class ContainerIconButton;
class CustomTextField;
class DialogService;
class OptionComponent;
class QRadioButton;
class QLabel;
class QColor;
class QToolButton;

namespace jobs {

class AddJobBloc;

// What the estimate dialogs of the job editor work with: the editor's state holder (all changes go to
// it as events), the shop as it stood when the dialog opened, and the desktop's dialogs.
struct KvaDialogContext {
    AddJobBloc *bloc = nullptr;
    Shop shop{};
    std::shared_ptr<DialogService> dialogs{};
};

// "Kostenvoranschlag": draws up a new estimate or opens one for changes and printing. It edits
// copies of the options; "Speichern" hands one complete estimate to the editor as its pending
// estimate, which the next job save stores. An estimate the customer answered is read-only.
class KVADialog : public JobDialogBody {
    Q_OBJECT

public:
    KVADialog(KvaDialogContext context, std::optional<Kva> opened, QWidget *parent = nullptr);

    bool isEditable() const { return m_editable; }
    bool isSimpleMode() const { return m_simple; }
    // The groups with the texts of their fields as they stand.
    KvaGroups requiredGroups() const;
    KvaGroups optionalGroups() const;
    // The place a dragged group lands on (`to` counts the groups before which it lands).
    void moveGroup(bool required, int from, int to);

    // Validates the prices, hands the estimate over, asks about the status where it must and ends with
    // true. Stays open (false) on a refused price or without the shop's estimate status.
    QCoro::Task<bool> save();
    // Discards the pending estimate and ends with true.
    void discardPending();

Q_SIGNALS:
    void done(bool result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildPriceFields();
    void buildGroupSection(bool required);
    void buildPriceDisplay();
    void buildVisibility();
    void buildButtonRow();
    QWidget *printSlot(IconKind icon, const QString &tooltip, const QString &name, bool letterhead);
    void syncTexts();
    void rebuildGroups(bool required);
    void setGroups(bool required, const KvaGroups &groups);
    // The link between paired options or between two groups: its tooltip is `action` and what pairing
    // means for the customer of this section; a click re-groups the section through `regroup`.
    QToolButton *pairingButton(bool required, const QString &action, const QString &name, const QColor &color,
                               QWidget *parent, std::function<KvaGroups(const KvaGroups &)> regroup);
    void updateFromEditor();
    void focusOption(bool required, int group, int option);

    KvaDialogContext m_context;
    std::optional<Kva> m_opened;
    bool m_editable;
    bool m_simple;
    qint64 m_version = 0;
    KvaGroups m_required;
    KvaGroups m_optional;
    QList<QList<OptionComponent *>> m_requiredRows;
    QList<QList<OptionComponent *>> m_optionalRows;
    QWidget *m_requiredList = nullptr;
    QWidget *m_optionalList = nullptr;
    QLabel *m_versionLabel = nullptr;
    FieldTable *m_table = new FieldTable(this);
    // The flat estimate's price and description: typed in simple mode, else kept as they were opened.
    RecordDraft<kvaedit::KvaDraft> m_texts{m_table};
    QRadioButton *m_gross = nullptr;
    QRadioButton *m_net = nullptr;
    QWidget *m_visibility = nullptr;
    QRadioButton *m_everyone = nullptr;
    QRadioButton *m_onlyParent = nullptr;
    ContainerIconButton *m_save = nullptr;
    ContainerIconButton *m_delete = nullptr;
    QList<QWidget *> m_printButtons;
    QList<QWidget *> m_printProgress;
    QPoint m_dragStart;
    QWidget *m_dragRow = nullptr;
    bool m_saving = false;
};

// Opens the estimate editor over the job editor and completes with true after "Speichern" or
// "Löschen", false when it was closed otherwise.
QCoro::Task<bool> showKVADialog(QWidget *from, KvaDialogContext context, std::optional<Kva> opened);

} // namespace jobs
