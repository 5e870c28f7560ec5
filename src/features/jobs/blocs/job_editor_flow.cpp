/*
 * Passes a flow's changes and failures on to the job editor; `change` leaves the editor alone once
 * the flow is closed, and `fail` reports through it after logging, so both obey that rule.
 */
#include "features/jobs/blocs/job_editor_flow.h"

namespace jobs {

JobEditorFlow::JobEditorFlow(QString name, JobEditorPort &editor, QObject *parent)
    : BlocBase(std::move(name), parent)
    , m_editor(editor)
{
}

void JobEditorFlow::change(const AddJobChanges &changes)
{
    if (!isClosed())
        m_editor.changeEditor(changes);
}

void JobEditorFlow::fail(const QString &logPhrase, const std::exception &error, std::optional<QString> message,
                         bool messageOverride)
{
    const QString text = logError(logPhrase + u' ', error);
    change({.status = AddJobStatus::error, .message = message.value_or(text), .messageOverride = messageOverride});
}

} // namespace jobs
