#include "media_components/dialog_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

QWidget *dialogHeader(const QString &title, QToolButton **closeButton, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, header);
    label->setObjectName(QStringLiteral("dialogTitleLabel"));
    label->setFont(scaledFont(label->font(), 1.4, 700));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeDialogButton"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIconSize(QSize(26, 26));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setIcon(kitIcon(IconKind::cancel, themeColors().muted));
    layout->addWidget(close, 0, Qt::AlignTop);
    if (closeButton)
        *closeButton = close;
    return header;
}
