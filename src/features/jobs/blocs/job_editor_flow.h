#pragma once

#include <exception>
#include <optional>

#include <QString>

#include "core/bloc/bloc_base.h"
#include "features/jobs/blocs/add_job_event.h"
#include "features/jobs/blocs/add_job_state.h"

namespace jobs {

// The job editor as the flows beside its holder see it: the state they read and change, and the saves
// their outcome leads to. The holder implements it.
class JobEditorPort {
public:
    virtual const AddJobState &editorState() const = 0;
    virtual void changeEditor(const AddJobChanges &changes) = 0;
    // A change of the job being edited, as the user's own edits: it is unsaved until the next save.
    virtual void edit(const AddJobChanges &changes) = 0;
    // The job a signature was asked for goes on to be created or saved.
    virtual void createJob(const AddJob &event) = 0;
    virtual void saveJob(const EditJob &event) = 0;
    // A change that a stored job carries to the backend at once: the page saves its form.
    virtual void requestSave() = 0;
    // The one guard against a second save: false while a save is under way; otherwise the save (a new
    // job's begins with the pad request) counts as under way from now until the editor settles.
    virtual bool startSave() = 0;

protected:
    ~JobEditorPort() = default;
};

// A part of the job editor's work that runs beside its holder (the signature pad, the papers, the
// estimates): its steps run as coroutines, read the editor's state as it is at each step and report
// their changes to it. The holder closes its flows with itself; a step that resumes afterwards stops at
// its next `guard`.
class JobEditorFlow : public BlocBase {
    Q_OBJECT

public:
    JobEditorFlow(QString name, JobEditorPort &editor, QObject *parent);

protected:
    const AddJobState &editor() const { return m_editor.editorState(); }
    JobEditorPort &port() const { return m_editor; }
    void change(const AddJobChanges &changes);
    // Logs "<phrase> <error>" and reports `error` with `message`, the error's text when none.
    void fail(const QString &logPhrase, const std::exception &error, std::optional<QString> message = {},
              bool messageOverride = false);

private:
    JobEditorPort &m_editor;
};

} // namespace jobs
