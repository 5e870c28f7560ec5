#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "features/jobs/blocs/add_job_state.h"
#include "features/jobs/blocs/custom_field_controller.h"

class CustomTextField;
class ExtraFieldInput;
struct ExtraFieldStore;
class JobHistoryEditor;
class QComboBox;
class QToolButton;
struct Shop;

namespace jobs {

class AddJobBloc;
class JobEditorContext;

// The job editor's handling block: the process, the shop's extra fields for jobs, the worker, the
// billing status, the save row, the job's tools and its history.
class JobHandlingSection : public QWidget {
    Q_OBJECT

public:
    JobHandlingSection(std::shared_ptr<JobEditorContext> context, QWidget *parent);

    // The history rows, whose entry being typed must report its text before a save.
    QWidget *historyRows() const { return m_historyRows; }

Q_SIGNALS:
    // The save button was pressed.
    void saveRequested();

private:
    // Renders every state of the holder, from the first on.
    void applyState(const AddJobState &state);
    void buildProcessField();
    void buildExtraFields();
    // Where the input of `field` keeps its value: the holder's input of that field.
    ExtraFieldStore extraFieldStore(const ExtraField &field) const;
    void buildWorker();
    void buildActionRow();
    void buildHistory();
    void updateWorker(const AddJobState &state);
    void updateBilling(const AddJobState &state, const Shop &shop);
    void updateSecondaryActions(const AddJobState &state, const Shop &shop);
    void updateHistory(const AddJobState &state);

    std::shared_ptr<JobEditorContext> m_context;
    QPointer<AddJobBloc> m_bloc;
    QPointer<ExtraFieldControllers> m_controllers;
    std::shared_ptr<JobHistoryEditor> m_historyEditor;
    bool m_secondaryActionsBuilt = false;
    std::optional<Job> m_secondaryActionsJob;
    QList<JobHistory> m_shownHistory;
    std::optional<Job> m_historyJob;

    CustomTextField *m_process = nullptr;
    QWidget *m_extraFields = nullptr;
    QList<ExtraFieldInput *> m_extraInputs;
    QWidget *m_workerBlock = nullptr;
    QComboBox *m_worker = nullptr;
    QWidget *m_billingBlock = nullptr;
    QToolButton *m_cardButton = nullptr;
    QWidget *m_secondaryActions = nullptr;
    QToolButton *m_historyToggle = nullptr;
    QWidget *m_historyButtons = nullptr;
    QWidget *m_historyRows = nullptr;
};

} // namespace jobs
