#pragma once

// A dialog service for the customer dialogs' tests: the dialog opens for real, `interact` presses
// its controls, and the result is what the dialog finished with.

#include <functional>

#include <QDialog>

#include "components/dialog_service.h"
#include "support/scripted_dialog_service.h"

class InteractiveCustomerDialogs : public ScriptedDialogService {
public:
    std::function<void(QDialog *)> interact;

    QCoro::Task<int> showDialog(QDialog *dialog) override
    {
        shownDialogs.append(dialog->objectName());
        dialog->open();
        if (interact)
            interact(dialog);
        if (dialog->isVisible())
            dialog->reject();
        const int result = dialog->result();
        dialog->deleteLater();
        co_return result;
    }
};
