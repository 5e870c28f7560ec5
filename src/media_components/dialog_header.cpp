/*
 * Builds the top of a dialog body, a column whose first row holds a wrapping title and a close
 * button that is handed out through a pointer because nothing here connects it.
 */
#include "media_components/dialog_header.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "components/dialog_heading_row.h"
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
    // The stretch of 1 gives the title all spare width, which pushes the button to the right edge.
    layout->addWidget(label, 1);
    QToolButton *close = dialogCloseButton(header, QStringLiteral("closeDialogButton"));
    close->setIcon(kitIcon(IconKind::cancel, themeColors().muted));
    // Aligned to the top so that the button stays beside the first line when a long title wraps.
    layout->addWidget(close, 0, Qt::AlignTop);
    if (closeButton)
        *closeButton = close;
    return header;
}

QVBoxLayout *headedDialogColumn(QWidget *body, const QString &title, QToolButton **closeButton, int spacing)
{
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(spacing);
    layout->addWidget(dialogHeader(title, closeButton, body));
    return layout;
}
