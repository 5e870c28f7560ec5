/*
 * Builds the top row of a dialog body. The heading takes the spare width and the cancel button
 * keeps its own at the right; both are aligned to the top, so a heading that wraps leaves the
 * button in its corner.
 */
#include "components/dialog_heading_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/style.h"

QToolButton *dialogCloseButton(QWidget *parent, const QString &objectName)
{
    auto *close = new QToolButton(parent);
    close->setObjectName(objectName);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIconSize(QSize(26, 26));
    close->setToolTip(QStringLiteral("Schließen"));
    return close;
}

QToolButton *addDialogHeadingRow(QVBoxLayout *column, QWidget *box, const QString &heading, const QFont &base)
{
    auto *top = new QHBoxLayout;
    auto *headingLabel = new QLabel(heading, box);
    headingLabel->setObjectName(QStringLiteral("headingLabel"));
    headingLabel->setFont(headingStyle.font(base));
    headingLabel->setWordWrap(true);
    // Stretch 1 against the button's 0 gives the label all remaining width to wrap in.
    top->addWidget(headingLabel, 1, Qt::AlignTop);
    QToolButton *cancel = dialogCloseButton(box, QStringLiteral("cancelIconButton"));
    top->addWidget(cancel, 0, Qt::AlignTop);
    column->addLayout(top);
    return cancel;
}
