#include "features/scheduled_work/dialogs/plan_editor_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/form_dialog_column.h"
#include "components/icons.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

namespace scheduled_work {

PlanEditorDialog::PlanEditorDialog(ScheduledWorkBloc &bloc, ScheduledWorkServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
{
}

QVBoxLayout *PlanEditorDialog::buildHead(const QString &title, const QString &subtitle, std::optional<User> worker)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    QToolButton *close = addDialogHeading(layout, title, subtitle, QStringLiteral("subtitleLabel"), 1.0, 19);
    connect(close, &QToolButton::clicked, this, &PlanEditorDialog::closeRequested);

    ScheduledWorkBloc *holder = &m_bloc;
    m_worker = new WorkerPickerField([holder] { return holder->state().workers; }, &scheduledWorkWorkerName,
                                     std::move(worker));
    layout->addWidget(m_worker);
    return layout;
}

void PlanEditorDialog::addButtons(QVBoxLayout *layout, const QString &saveText, bool stored)
{
    auto *buttons = new QHBoxLayout();
    auto *saveButton = new ContainerIconButton(
        ContainerIconButton::Options{.text = saveText, .saveIcon = true, .saveSuffix = true, .small = true});
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QAbstractButton::clicked, this, &PlanEditorDialog::save);
    buttons->addWidget(saveButton);
    if (stored) {
        auto *deleteButton = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Löschen"),
                                                                                  .icon = IconKind::deleteForever,
                                                                                  .background = QColor(0xF44336),
                                                                                  .foreground = Qt::white,
                                                                                  .small = true});
        deleteButton->setObjectName(QStringLiteral("deleteButton"));
        connect(deleteButton, &QAbstractButton::clicked, this, &PlanEditorDialog::remove);
        buttons->addWidget(deleteButton);
    }
    auto *cancelButton =
        new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Abbrechen"), .small = true});
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QAbstractButton::clicked, this, &PlanEditorDialog::closeRequested);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void PlanEditorDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (ContainerIconButton *button : findChildren<ContainerIconButton *>()) {
        if (button->objectName() != QStringLiteral("cancelButton"))
            button->setEnabled(!busy);
    }
}

ScheduledWorkEvent::WriteReply PlanEditorDialog::replyHandler()
{
    return ScheduledWorkParts::closingReply(
        this, [this] { setBusy(false); }, [this] { Q_EMIT closeRequested(); });
}

} // namespace scheduled_work
