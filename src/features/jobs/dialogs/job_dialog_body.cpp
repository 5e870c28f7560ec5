#include "features/jobs/dialogs/job_dialog_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_heading_row.h"
#include "components/dialog_service.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

namespace jobs {

JobDialogBody::JobDialogBody(const QString &heading, const QString &explanation, int maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = dialogScrollArea(this);
    outer->addWidget(scroll);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("scrollContents"));
    scroll->setWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    QToolButton *cancel = addDialogHeadingRow(column, box, heading, font());
    cancel->setIcon(kitIcon(IconKind::cancel, themeColors().onSurface));
    connect(cancel, &QToolButton::clicked, this, &JobDialogBody::cancelIconPressed);
    column->addSpacing(8);
    if (!explanation.isEmpty()) {
        column->addWidget(jobDialogGreyLabel(explanation, box));
        column->addSpacing(20);
    }
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    column->addLayout(m_content);
    column->addStretch();
    setMaximumWidth(maxWidth);
}

void JobDialogBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refit();
}

void JobDialogBody::refit()
{
    const QSize limits = dialogConstraits(this);
    const int width = qMin(m_maxWidth, limits.width());
    setFixedWidth(width);
    auto *scroll = findChild<QScrollArea *>();
    if (scroll && scroll->widget() && scroll->widget()->layout())
        scroll->widget()->layout()->activate();
    const int wanted = scroll && scroll->widget() ? scroll->widget()->sizeHint().height() + 4 : sizeHint().height();
    setFixedHeight(qMin(wanted, limits.height()));
    if (QWidget *frame = window(); frame && frame != this)
        frame->adjustSize();
}

QLabel *jobDialogGreyLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("explanationLabel"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    return label;
}

ContainerIconButton *jobDialogWarningButton(const QString &text, IconKind icon, QWidget *parent, const QString &tooltip)
{
    return new ContainerIconButton({.text = text,
                                    .tooltip = tooltip,
                                    .icon = icon,
                                    .background = themeColors().error,
                                    .foreground = QColor(Qt::white),
                                    .small = true,
                                    .horizontalPadding = 16},
                                   parent);
}

ContainerIconButton *jobDialogRedButton(const QString &text, QWidget *parent)
{
    return new ContainerIconButton({.text = text,
                                    .background = QColor(0xFFF44336u),
                                    .foreground = QColor(Qt::white),
                                    .small = true,
                                    .horizontalPadding = 20},
                                   parent);
}

void clearJobDialogRows(QLayout *rows)
{
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

QCoro::Task<int> showJobDialog(QWidget *from, JobDialogBody *body, QDialog **frame)
{
    auto *dialog = new CustomDialog(body, from ? from->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(body, &JobDialogBody::cancelIconPressed, dialog, &QDialog::reject);
    if (frame)
        *frame = dialog;
    dialog->open();
    co_return co_await dialogFinished(dialog);
}

} // namespace jobs
