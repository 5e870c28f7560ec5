#include "components/custom_dialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/dialog_heading_row.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/window_translucency.h"

QSize dialogConstraits(const QWidget *context)
{
    const QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 1000;
    return {800, static_cast<int>(height * 0.8)};
}

namespace {

constexpr int frameShadow = 14; // room around the dialog's surface for its shadow

} // namespace

int dialogFrameMargin()
{
    // Without translucency the outline's pixel stays clear of the body.
    return translucentWindowsAvailable() ? frameShadow : 1;
}

void prepareDialogFrame(QWidget *window)
{
    if (translucentWindowsAvailable())
        window->setAttribute(Qt::WA_TranslucentBackground);
}

void paintDialogFrame(QWidget *window)
{
    QPainter painter(window);
    const ThemeColors &colors = themeColors();
    if (!translucentWindowsAvailable()) {
        painter.fillRect(window->rect(), colors.surface);
        painter.setPen(QPen(colors.outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(window->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(window->rect()).adjusted(frameShadow, frameShadow, -frameShadow, -frameShadow);
    // A wide, soft shadow lifts the dialog off the page behind it.
    painter.setPen(Qt::NoPen);
    for (int i = frameShadow; i > 0; i -= 2) {
        QColor ring(0, 0, 0, Theme::instance().isDark() ? 14 : 7);
        painter.setBrush(ring);
        painter.drawRoundedRect(surface.adjusted(-i, -i + 4, i, i + 4), 10 + i, 10 + i);
    }
    painter.setBrush(colors.surface);
    if (Theme::instance().isDark())
        painter.setPen(QPen(colors.outline, 1));
    painter.drawRoundedRect(surface, 10, 10);
}

CustomDialog::CustomDialog(QWidget *body, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_body(body)
{
    setObjectName(QStringLiteral("customDialog"));
    prepareDialogFrame(this);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    const int margin = dialogFrameMargin();
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (body) {
        body->setParent(this);
        layout->addWidget(body);
    }
}

void CustomDialog::paintEvent(QPaintEvent *)
{
    paintDialogFrame(this);
}

void CustomDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOverParent();
}

void CustomDialog::centreOverParent()
{
    adjustSize();
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (anchor)
        area = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    else if (const QScreen *screen = this->screen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void CustomDialog::mousePressEvent(QMouseEvent *event)
{
    // Without a title bar the dialog is moved by dragging its surface.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CustomDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void CustomDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

QScrollArea *dialogScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

ConfirmationBody::ConfirmationBody(const QString &heading, const QString &explanation, int maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_scroll = dialogScrollArea(this);
    outer->addWidget(m_scroll);

    auto *box = new ShadowBox;
    box->setObjectName(QStringLiteral("scrollContents"));
    box->setPadding(20);
    box->setShadowVisible(false);
    m_box = box;
    m_scroll->setWidget(box);

    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QToolButton *cancelIcon = addDialogHeadingRow(column, box, heading, font());
    connect(cancelIcon, &QToolButton::clicked, this, &ConfirmationBody::cancelIconPressed);
    column->addSpacing(10);

    auto *explanationLabel = new QLabel(explanation, box);
    explanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    explanationLabel->setWordWrap(true);
    explanationLabel->setTextFormat(Qt::PlainText);
    column->addWidget(explanationLabel);
    column->addSpacing(40);

    QScrollArea *buttonScroll = stripScrollArea(box, QStringLiteral("buttonRow"), Qt::Horizontal);
    auto *buttonLayout = new QHBoxLayout(buttonScroll->widget());
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(20);
    buttonLayout->addStretch();
    column->addWidget(buttonScroll);
    m_buttonRowLayout = buttonLayout;
    restyle();
}

void ConfirmationBody::addButton(QWidget *button)
{
    QHBoxLayout *layout = m_buttonRowLayout;
    button->setParent(layout->parentWidget());
    layout->insertWidget(layout->count() - 1, button);
    auto *scroll = findChild<QScrollArea *>(QStringLiteral("buttonRow"));
    scroll->setFixedHeight(layout->parentWidget()->sizeHint().height());
}

QString ConfirmationBody::heading() const
{
    return findChild<QLabel *>(QStringLiteral("headingLabel"))->text();
}

QString ConfirmationBody::explanation() const
{
    return findChild<QLabel *>(QStringLiteral("explanationLabel"))->text();
}

void ConfirmationBody::restyle()
{
    const ThemeColors &c = themeColors();
    static_cast<ShadowBox *>(m_box)->setFill(c.surface);
    auto *explanationLabel = findChild<QLabel *>(QStringLiteral("explanationLabel"));
    QPalette palette = explanationLabel->palette();
    palette.setColor(QPalette::WindowText, c.muted);
    explanationLabel->setPalette(palette);
    findChild<QToolButton *>(QStringLiteral("cancelIconButton"))->setIcon(kitIcon(IconKind::cancel, c.muted));
}

void ConfirmationBody::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void ConfirmationBody::showEvent(QShowEvent *event)
{
    fitToScreen();
    QWidget::showEvent(event);
}

void ConfirmationBody::fitToScreen()
{
    const QSize limits = dialogConstraits(this);
    const int limit = qMin(m_maxWidth, limits.width());
    // As wide as the heading on one line and a comfortable line of explanation need, within the limit.
    const auto *headingLabel = findChild<QLabel *>(QStringLiteral("headingLabel"));
    const auto *explanationLabel = findChild<QLabel *>(QStringLiteral("explanationLabel"));
    const QMargins padding = m_box->contentsMargins();
    const int chrome = padding.left() + padding.right() + 40;
    int natural = headingLabel->fontMetrics().horizontalAdvance(headingLabel->text()) + chrome;
    int longestLine = 0;
    for (const QString &line : explanationLabel->text().split(u'\n'))
        longestLine = qMax(longestLine, explanationLabel->fontMetrics().horizontalAdvance(line));
    natural = qMax(natural, qMin(longestLine, 560) + padding.left() + padding.right());
    natural = qMax(natural, m_buttonRowLayout->parentWidget()->sizeHint().width() + padding.left() + padding.right());
    const int wanted = qBound(qMin(420, limit), natural, limit);
    setFixedWidth(wanted);
    const int boxHeight = m_box->hasHeightForWidth() ? m_box->heightForWidth(wanted) : m_box->sizeHint().height();
    setFixedHeight(qMin(boxHeight, limits.height()));
}
