#pragma once

#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

namespace customers {

// The body shared by the customer editor's dialogs: a heading with a cancel icon at the top right
// (which rejects `dialog`), a grey explanation and the column the dialog fills below them.
QVBoxLayout *customerDialogColumn(QWidget *body, QDialog *dialog, const QString &heading, const QString &explanation);

} // namespace customers
