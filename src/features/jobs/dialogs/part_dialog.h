#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "features/jobs/dialogs/job_dialog_body.h"

class CustomTextField;
class BusyIndicator;
class QLabel;
class QVBoxLayout;

namespace jobs {

class AddJobBloc;
class AddPartJobBloc;

// "Verwendete Teile": the pieces of stock built into the device, scanned or typed by their short id.
// Works on a list of its own; only "Bestätigen" hands it to the editor.
class PartDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit PartDialog(AddJobBloc *editor, QWidget *parent = nullptr);
    ~PartDialog() override;

    AddPartJobBloc *bloc() const { return m_bloc; }

Q_SIGNALS:
    void confirmed();

private:
    void render();
    void submitEnteredId();

    AddJobBloc *m_editor;
    AddPartJobBloc *m_bloc = nullptr;
    CustomTextField *m_field = nullptr;
    QLabel *m_count = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QPointer<BusyIndicator> m_busy;
};

// "Teile finden": where a part is stored, and services or parts without serial numbers added directly to
// the used-parts dialog's list (same state holder).
class PartSearchDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit PartSearchDialog(AddPartJobBloc *bloc, QWidget *parent = nullptr);

Q_SIGNALS:
    void partAdded();

private:
    void render();

    AddPartJobBloc *m_bloc;
    QVBoxLayout *m_rows = nullptr;
    QPointer<BusyIndicator> m_busy;
};

// True when a part was added.
QCoro::Task<bool> showPartSearchDialog(QWidget *from, AddPartJobBloc *bloc);

// True after "Bestätigen" gave the editor the list; false when closed in any other way.
QCoro::Task<bool> showPartDialog(QWidget *from, AddJobBloc *editor);

} // namespace jobs
