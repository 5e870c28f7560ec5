#pragma once

#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

// The body of a form dialog: a heading with a close icon at the top right (which rejects `dialog`),
// a grey explanation (none when empty) and the column the dialog fills below them. The close icon is
// named `closeName` for the tests.
QVBoxLayout *formDialogColumn(QWidget *body, QDialog *dialog, const QString &heading, const QString &explanation,
                              const QString &closeName = QStringLiteral("closeIconButton"));
