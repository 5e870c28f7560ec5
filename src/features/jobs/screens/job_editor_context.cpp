/*
 * Gives the job editor's sections one place to ask about their surroundings. The shop and the last
 * name are looked up anew on each call: first in the store or session bloc, then in the job's
 * bloc, and last as an empty default. Sections follow the job's state through renderStates.
 */
#include "features/jobs/screens/job_editor_context.h"

#include "features/authentication/blocs/my_user_bloc.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/secondary_actions.h"
#include "features/store/blocs/store_bloc.h"

namespace jobs {

JobEditorContext::JobEditorContext(AddJobBloc *bloc, AddJobScreenServices services, FieldTable *fields)
    : m_bloc(bloc)
    , m_services(std::move(services))
    , m_fields(fields)
    , m_draft(fields)
{
    // With no dialog passed in, this coroutine answers nullopt, so a caller can await
    // signatureDialog without first testing for an empty function.
    if (!m_services.signatureDialog)
        m_services.signatureDialog = [](QWidget *, JobToSign) -> QCoro::Task<std::optional<QByteArray>> {
            co_return std::nullopt;
        };
}

QList<CustomTextField *> JobEditorContext::addFields(QBoxLayout *layout, const QList<FieldRow> &rows)
{
    return m_fields->add(layout, rows);
}

Shop JobEditorContext::shop() const
{
    if (m_services.store && m_services.store->state().store)
        return *m_services.store->state().store;
    return m_bloc ? m_bloc->shop() : Shop();
}

QString JobEditorContext::userLastName() const
{
    if (m_services.myUser && m_services.myUser->state().user)
        return m_services.myUser->state().user->lastName;
    return m_bloc ? m_bloc->state().currentUser.lastName : QString();
}

void JobEditorContext::renderStates(QObject *receiver, std::function<void(const AddJobState &)> render) const
{
    if (!m_bloc)
        return;
    // Connecting before the first render lets a state emitted during that render through as well.
    // The receiver is the connection's context, so its destruction ends the calls.
    QObject::connect(m_bloc, &BlocBase::stateChanged, receiver, [bloc = m_bloc, render] {
        if (bloc)
            render(bloc->state());
    });
    render(m_bloc->state());
}

bool JobEditorContext::mobileMode() const
{
    return store::inMobileMode(m_services.store);
}

} // namespace jobs
