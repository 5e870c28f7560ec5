#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "features/jobs/blocs/add_job_form.h"
#include "features/jobs/blocs/add_job_state.h"

class CustomTextField;
class QToolButton;

namespace jobs {

class AddJobBloc;
class JobEditorContext;

// The job editor's device block: the device picker, colour, serial number, accessories, condition
// and the lock code with its reveal and its requests to the customer. Its texts but the serial number
// (which the holder keeps) are rows bound to the job's draft. In quick intake it shows its own
// heading and only the device, serial number and code.
class JobDeviceSection : public QWidget {
    Q_OBJECT

public:
    JobDeviceSection(std::shared_ptr<JobEditorContext> context, QWidget *parent);

    CustomTextField *deviceField() const { return m_device; }

private:
    // Renders every state of the holder, from the first on.
    void applyState(const AddJobState &state);
    void buildDeviceField();
    void buildSerialField();
    void buildConditionField();
    void decorateCodeField();
    void toggleCodeVisibility();
    QCoro::Task<void> createDevice();

    std::shared_ptr<JobEditorContext> m_context;
    QPointer<AddJobBloc> m_bloc;
    bool m_codeHidden = true;
    QWidget *m_quickHeading = nullptr;
    QList<QWidget *> m_notInQuickMode;
    CustomTextField *m_device = nullptr;
    CustomTextField *m_color = nullptr;
    CustomTextField *m_serial = nullptr;
    CustomTextField *m_additions = nullptr;
    CustomTextField *m_condition = nullptr;
    CustomTextField *m_conditionNotes = nullptr;
    CustomTextField *m_code = nullptr;
    QToolButton *m_codeEye = nullptr;
    QToolButton *m_codeOnlineButton = nullptr;
};

} // namespace jobs
