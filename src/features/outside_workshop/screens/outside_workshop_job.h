#pragma once

#include <memory>

#include <QList>
#include <QWidget>

#include "components/field_table.h"
#include "job_repository/models/job_history.h"

class CustomTextField;
class ContainerIconButton;
class ExpressApiRepository;
class LoadingOverlay;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace outside_workshop {

class OutsideWorkshopBloc;

// The job page of an outside workshop. Once the backend accepted the PIN it shows the job's device,
// fault description and the task the shop gave the workshop; the workshop picks the repair status,
// writes, changes and removes its own history entries and saves them together. A job it may not see
// sends it back to the sign-in page with the reason.
class OutsideWorkshopJob : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the holder.
    explicit OutsideWorkshopJob(OutsideWorkshopBloc *bloc, QWidget *parent = nullptr);

    OutsideWorkshopBloc *bloc() const { return m_bloc; }
    LoadingOverlay *overlay() const { return m_overlay; }

Q_SIGNALS:
    // The job cannot be shown: the sign-in page is to open with this message.
    void signInRequested(const QString &message);

private:
    void addHistorySection(QVBoxLayout *layout);
    void onState();
    void render();
    void renderHistory();
    void submitEntry();
    void startEditing(int index);

    OutsideWorkshopBloc *m_bloc;
    LoadingOverlay *m_overlay = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_device = nullptr;
    QLabel *m_faults = nullptr;
    QLabel *m_task = nullptr;
    QComboBox *m_status = nullptr;
    FieldTable *m_fields = new FieldTable(this);
    // The history entry in the fields: a stored one while it is changed, else a new one.
    RecordDraft<JobHistory> m_entry{m_fields};
    CustomTextField *m_message = nullptr;
    ContainerIconButton *m_addEntry = nullptr;
    ContainerIconButton *m_cancelEdit = nullptr;
    QVBoxLayout *m_historyRows = nullptr;
    QLabel *m_noHistory = nullptr;
    int m_editing = -1; // the entry in the fields, -1 for a new one
};

// The page of "/frontend/worker/store/:store/:jobNumber/:pin" with a new holder on the public calls,
// already asked to load the job with the PIN.
QWidget *buildOutsideWorkshopJobPage(std::shared_ptr<ExpressApiRepository> api, const QString &store,
                                     const QString &jobNumber, const QString &pin);

} // namespace outside_workshop
