#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "components/custom_dialog.h"
#include "components/dialog_service.h"

// Opening a dialog body in the shared dialog frame, named `objectName`, over `context`. The service is
// held for the whole time, so it outlives a page that may go while the dialog is open.

// Until the body asks to close (its closeRequested signal).
template <typename Body>
QCoro::Task<void> showClosableDialog(QWidget *context, std::shared_ptr<DialogService> dialogs, Body *body,
                                     QString objectName)
{
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(objectName);
    QObject::connect(body, &Body::closeRequested, dialog, &QDialog::reject);
    co_await dialogs->showDialog(dialog);
}

// Until the body emits finished(bool); true when it finished with true.
template <typename Body>
QCoro::Task<bool> showFinishingDialog(QWidget *context, std::shared_ptr<DialogService> dialogs, Body *body,
                                      QString objectName)
{
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(objectName);
    QObject::connect(body, &Body::finished, dialog,
                     [dialog](bool done) { dialog->done(done ? QDialog::Accepted : QDialog::Rejected); });
    const int result = co_await dialogs->showDialog(dialog);
    co_return result == QDialog::Accepted;
}
