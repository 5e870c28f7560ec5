#include "features/jobs/dialogs/job_dialog_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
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
    // One column, heading first and the dialog's own rows, its buttons last: the dialog frame scrolls
    // what lies between where the screen is too low for all of it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    QToolButton *cancel = addDialogHeadingRow(column, this, heading, font());
    cancel->setIcon(kitIcon(IconKind::cancel, themeColors().onSurface));
    connect(cancel, &QToolButton::clicked, this, &JobDialogBody::cancelIconPressed);
    column->addSpacing(8);
    if (!explanation.isEmpty()) {
        column->addWidget(jobDialogGreyLabel(explanation, this));
        column->addSpacing(20);
    }
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    column->addLayout(m_content);
    column->addStretch();
}

void JobDialogBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refit();
}

void JobDialogBody::refit()
{
    // As wide as asked, or as the content needs, within the dialog limits.
    const int limit = dialogConstraits(this).width();
    if (layout())
        layout()->activate();
    setFixedWidth(qMin(limit, qMax(m_maxWidth, layout() ? layout()->minimumSize().width() : 0)));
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
