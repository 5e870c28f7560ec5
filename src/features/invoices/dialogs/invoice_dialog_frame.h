#pragma once

#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

namespace invoices {

// The body shared by the invoice dialogs: a heading with a close icon at the top right (which rejects
// `dialog`), an optional grey explanation and the column the dialog fills below them.
QVBoxLayout *invoiceDialogColumn(QWidget *body, QDialog *dialog, const QString &heading, const QString &explanation);

} // namespace invoices
