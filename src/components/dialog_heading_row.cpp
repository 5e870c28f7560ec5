#include "components/dialog_heading_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/style.h"

QToolButton *addDialogHeadingRow(QVBoxLayout *column, QWidget *box, const QString &heading, const QFont &base)
{
    auto *top = new QHBoxLayout;
    auto *headingLabel = new QLabel(heading, box);
    headingLabel->setObjectName(QStringLiteral("headingLabel"));
    headingLabel->setFont(headingStyle.font(base));
    headingLabel->setWordWrap(true);
    top->addWidget(headingLabel, 1, Qt::AlignTop);
    auto *cancel = new QToolButton(box);
    cancel->setObjectName(QStringLiteral("cancelIconButton"));
    cancel->setAutoRaise(true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setIconSize(QSize(26, 26));
    cancel->setToolTip(QStringLiteral("Schließen"));
    top->addWidget(cancel, 0, Qt::AlignTop);
    column->addLayout(top);
    return cancel;
}
