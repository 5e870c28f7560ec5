/*
 * Builds the top of a dialog: a title that takes the spare width, a close icon held at the top
 * right and a grey explanation below. makeFormDialog creates the body, then the dialog around it,
 * and passes both to formDialogColumn, which connects the icon to that dialog. addDialogHeading
 * instead extends a layout the caller already has and leaves the icon unconnected.
 */
#include "components/form_dialog_column.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_dialog.h"
#include "components/editor_page.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

// `body` must not have a layout yet: the new column installs itself as its layout, and Qt accepts
// only one per widget. The caller appends its own content to the returned column.
QVBoxLayout *formDialogColumn(QWidget *body, QDialog *dialog, const QString &heading, const QString &explanation,
                              const QString &closeName)
{
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(heading, body);
    title->setObjectName(QStringLiteral("headingLabel"));
    title->setFont(headingStyle.font(body->font()));
    title->setWordWrap(true);
    // Stretch 1 here against 0 for the icon gives the title all spare width; top alignment keeps
    // the icon beside the first line when the title wraps.
    top->addWidget(title, 1, Qt::AlignTop);
    auto *close = new QToolButton(body);
    close->setObjectName(closeName);
    close->setAutoRaise(true);
    close->setIcon(kitIcon(IconKind::close, themeColors().onSurface));
    close->setIconSize(QSize(26, 26));
    close->setToolTip(QStringLiteral("Schließen"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    if (!explanation.isEmpty()) {
        auto *text = new QLabel(explanation, body);
        text->setObjectName(QStringLiteral("explanationLabel"));
        text->setWordWrap(true);
        // Plain text shows characters such as < and & literally instead of reading them as markup.
        text->setTextFormat(Qt::PlainText);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
        column->addWidget(text);
    }
    return column;
}

// The widgets start without a parent and get one from the widget that `layout` belongs to. Unlike
// formDialogColumn, this adds the explanation label even when its text is empty.
QToolButton *addDialogHeading(QBoxLayout *layout, const QString &heading, const QString &explanation,
                              const QString &explanationName, qreal scale, int pointSize)
{
    auto *row = new QHBoxLayout();
    QLabel *title =
        formHeading(heading, {.scale = scale, .pointSize = pointSize, .objectName = QStringLiteral("headingLabel")});
    auto *close = new QToolButton();
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(kitIcon(IconKind::close, themeColors().onSurface));
    close->setAutoRaise(true);
    row->addWidget(title, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(row);
    QLabel *grey = formExplanation(explanation);
    grey->setObjectName(explanationName);
    layout->addWidget(grey);
    return close;
}

FormDialog makeFormDialog(QWidget *context, const QString &objectName, const QString &heading,
                          const QString &explanation, const QString &closeName)
{
    auto *body = new QWidget;
    body->setObjectName(objectName);
    // Without a `context` the dialog is given no parent window.
    auto *dialog = new CustomDialog(body, context ? context->window() : nullptr);
    dialog->setObjectName(objectName);
    return {body, dialog, formDialogColumn(body, dialog, heading, explanation, closeName)};
}
