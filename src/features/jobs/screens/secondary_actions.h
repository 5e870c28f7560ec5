#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QList>
#include <QString>

#include "components/icons.h"
#include "job_repository/models/job.h"

class QWidget;

namespace jobs {

class AddJobScreen;

// One button of the job's tools below the editor's form.
struct SecondaryAction {
    QString text;
    IconKind icon = IconKind::add;
    QColor color;
    QString objectName;
    std::function<void()> run;
};

// The tools offered for the editor's job, in their order. `savedJob` is the job as saved when the
// buttons are built (none for a job never saved: then only the inspection is offered); the editor's
// customer, device, errors and serial text are read when a button is pressed.
QList<SecondaryAction> generateSecondaryActions(AddJobScreen *editor, const std::optional<Job> &savedJob);

// The grid of those buttons, two or three to a row depending on the width.
QWidget *buildSecondaryActionsGrid(const QList<SecondaryAction> &actions, bool reducedColor, QWidget *parent);

} // namespace jobs
