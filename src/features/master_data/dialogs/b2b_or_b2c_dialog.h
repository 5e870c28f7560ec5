#pragma once

#include <functional>

#include <QCoro/QCoroTask>

#include "components/custom_dialog.h"

class DialogService;

namespace master_data {

// Asks whether a device file holds private-customer (B2C) or business (B2B) prices.
class B2BOrB2CDialog : public ConfirmationBody {
    Q_OBJECT

public:
    explicit B2BOrB2CDialog(QWidget *parent = nullptr);

Q_SIGNALS:
    void chosen(bool b2b);
    void dismissed();
};

// Shows the question. A choice opens `openImport` with it; the dialog steps aside while the import
// page is shown and closes once that page was left. Completes when the dialog is closed.
QCoro::Task<void> showB2BOrB2CDialog(QWidget *from,
                                     std::function<QCoro::Task<void>(QWidget *from, bool b2b)> openImport);

} // namespace master_data
