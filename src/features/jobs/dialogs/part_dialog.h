#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "features/jobs/dialogs/job_dialog_body.h"

class AddJobBloc;
class AddPartJobBloc;
class CustomTextField;
class LoadingOverlay;
class QLabel;
class QVBoxLayout;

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
    QPointer<LoadingOverlay> m_overlay;
};

// True after "Bestätigen" gave the editor the list; false when closed in any other way.
QCoro::Task<bool> showPartDialog(QWidget *from, AddJobBloc *editor);
