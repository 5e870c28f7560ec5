#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "components/suggestion.h"
#include "features/jobs/blocs/add_job_form.h"
#include "features/jobs/blocs/add_job_state.h"

class ContainerIconButton;
class CustomTextField;
class QLabel;
struct Shop;

namespace jobs {

class AddJobBloc;
class JobEditorContext;

// The job editor's customer block: the customer picker with its badges and the upcoming appointments,
// the status with its notification button, the storage place, and the notes and reference, rows bound
// to the job's draft.
class JobCustomerSection : public QWidget {
    Q_OBJECT

public:
    JobCustomerSection(std::shared_ptr<JobEditorContext> context, QWidget *parent);

    CustomTextField *customerField() const { return m_customer; }

Q_SIGNALS:
    // An appointment card switched the home page to the calendar.
    void closeRequested();

private:
    // Renders every state of the holder, from the first on.
    void applyState(const AddJobState &state);
    void buildCustomerField();
    void buildCustomerBadges();
    void buildStatusField();
    void buildStorageField();
    void updateCustomerBadges(const AddJobState &state);
    void updateAppointments(const AddJobState &state);
    void updateNotifyButton(const AddJobState &state);

    QCoro::Task<void> createCustomer();
    QCoro::Task<SuggestionResult> statusSuggestions(QString text);
    QCoro::Task<SuggestionResult> storageSuggestions(QString text);

    std::shared_ptr<JobEditorContext> m_context;
    QPointer<AddJobBloc> m_bloc;
    QList<CalendarEvent> m_shownAppointments;

    QWidget *m_appointments = nullptr;
    CustomTextField *m_customer = nullptr;
    ContainerIconButton *m_editCustomerButton = nullptr;
    QLabel *m_customerBadge = nullptr;
    QLabel *m_parentCountBadge = nullptr;
    QLabel *m_noticeBadge = nullptr;
    CustomTextField *m_status = nullptr;
    ContainerIconButton *m_notifyButton = nullptr;
    CustomTextField *m_storage = nullptr;
    QString m_storageShown; // the place's name the field was last given from the state
    CustomTextField *m_notes = nullptr;
};

} // namespace jobs
