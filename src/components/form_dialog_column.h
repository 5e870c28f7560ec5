#pragma once

#include <QString>

class CustomDialog;
class QBoxLayout;
class QDialog;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The body of a form dialog: a heading with a close icon at the top right (which rejects `dialog`),
// a grey explanation (none when empty) and the column the dialog fills below them. The close icon is
// named `closeName` for the tests.
QVBoxLayout *formDialogColumn(QWidget *body, QDialog *dialog, const QString &heading, const QString &explanation,
                              const QString &closeName = QStringLiteral("closeIconButton"));

// A form dialog over `context`'s window: a new body in a CustomDialog, both named `objectName` for the
// tests, and the body's column as formDialogColumn builds it. The caller sets the body's width.
struct FormDialog {
    QWidget *body = nullptr;
    CustomDialog *dialog = nullptr;
    QVBoxLayout *column = nullptr;
};
FormDialog makeFormDialog(QWidget *context, const QString &objectName, const QString &heading,
                          const QString &explanation, const QString &closeName = QStringLiteral("closeIconButton"));

// A dialog's heading row in `layout`: the bold title ("headingLabel") with a close icon ("closeButton")
// at the top right, and the grey explanation below, named `explanationName`. The title is `scale` times
// the usual size, or `pointSize` points when that is set. Returns the close icon for the caller to
// connect.
QToolButton *addDialogHeading(QBoxLayout *layout, const QString &heading, const QString &explanation,
                              const QString &explanationName, qreal scale = 1.5, int pointSize = 0);
