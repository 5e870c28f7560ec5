#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include "components/field_table.h"
#include "features/jobs/blocs/add_job_form.h"
#include "signature_repository/models/job_to_sign.h"

class DialogService;
class QBoxLayout;
class QObject;
class QWidget;
class Job;
struct Shop;

namespace authentication {
class MyUserBloc;
}
namespace home {
class HomeBloc;
}
namespace store {
class StoreBloc;
}

namespace jobs {

class AddJobBloc;
struct AddJobState;
struct SecondaryAction;

// What the job editor page reads around itself: the shop and the signed-in worker (read at the moment
// of use), the dialogs, and the signature on this workstation (a test passes a scripted one).
struct AddJobScreenServices {
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    home::HomeBloc *home = nullptr; // an appointment card switches the home page to the calendar
    std::shared_ptr<DialogService> dialogs{};
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *context, JobToSign request)> signatureDialog{};
};

// What the job editor's page and its sections share: the holder, the services and what is read of them
// at the moment of use, the job's tools, and the draft of the job the text inputs are bound to. The
// page makes it; the sections keep it and never reach for the page.
class JobEditorContext {
public:
    using ActionsOfJob = std::function<QList<SecondaryAction>(const std::optional<Job> &savedJob)>;

    // `fields` is the page's table, which the draft's rows are built into.
    JobEditorContext(AddJobBloc *bloc, AddJobScreenServices services, FieldTable *fields);
    JobEditorContext(const JobEditorContext &) = delete;
    JobEditorContext &operator=(const JobEditorContext &) = delete;

    AddJobBloc *bloc() const { return m_bloc; }
    const AddJobScreenServices &services() const { return m_services; }
    // The shop the editor works for (the store's, else the holder's).
    Shop shop() const;
    // The signed-in worker's last name (the session's, else the holder's).
    QString userLastName() const;
    bool mobileMode() const;
    // Calls `render` with the holder's state now and again with each new one while `receiver` lives:
    // a section renders the holder's states itself.
    void renderStates(QObject *receiver, std::function<void(const AddJobState &)> render) const;
    // The tools offered for the saved job (the checklist alone while the job is unsaved).
    ActionsOfJob actionsOfJob;

    // The job as the text inputs hold it; a section binds its rows to it.
    RecordDraft<JobDraft> &draft() { return m_draft; }
    const RecordDraft<JobDraft> &draft() const { return m_draft; }
    // Builds the rows, bound to the draft, into `layout`.
    QList<CustomTextField *> addFields(QBoxLayout *layout, const QList<FieldRow> &rows);

private:
    QPointer<AddJobBloc> m_bloc;
    AddJobScreenServices m_services;
    FieldTable *m_fields;
    RecordDraft<JobDraft> m_draft;
};

} // namespace jobs
