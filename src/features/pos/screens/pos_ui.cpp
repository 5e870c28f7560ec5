#include "features/pos/screens/pos_ui.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/form_heading.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

namespace pos {

namespace pos_ui {

namespace {

constexpr int leastScrolled = 120;

} // namespace

FittingScrollArea::FittingScrollArea(Qt::Orientation scrolled, const QString &name, QWidget *content, QWidget *parent,
                                     bool leastAcross)
    : QScrollArea(parent)
    , m_scrolled(scrolled)
    , m_leastAcross(leastAcross)
{
    setObjectName(name);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    if (scrolled == Qt::Horizontal)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    // A bar that comes or goes takes or gives room across the content.
    connect(bar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

void FittingScrollArea::setShare(int width)
{
    if (width == m_share)
        return;
    m_share = width;
    updateGeometry();
}

QSize FittingScrollArea::sizeHint() const
{
    QSize hint = widget()->sizeHint() + across(barRoom());
    if (m_leastAcross && m_scrolled == Qt::Vertical)
        hint.setWidth(minimumSizeHint().width());
    return {std::max(hint.width(), m_share), hint.height()};
}

QSize FittingScrollArea::minimumSizeHint() const
{
    const QSize least = widget()->minimumSizeHint() + across(barRoom());
    return m_scrolled == Qt::Horizontal ? QSize(leastScrolled, least.height()) : QSize(least.width(), leastScrolled);
}

void FittingScrollArea::wheelEvent(QWheelEvent *event)
{
    if (m_scrolled == Qt::Vertical) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // The scroll bar reads the vertical part of a turn only.
    const QPoint delta = event->angleDelta();
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    if (!sideways && overNestedScrollArea(event->position().toPoint())) {
        event->ignore();
        return;
    }
    QWheelEvent along(event->position(), event->globalPosition(), event->pixelDelta(),
                      QPoint(0, sideways ? delta.x() : delta.y()), event->buttons(), event->modifiers(), event->phase(),
                      event->inverted(), event->source());
    QCoreApplication::sendEvent(horizontalScrollBar(), &along);
    event->setAccepted(along.isAccepted());
}

bool FittingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content's needs changed: the page lays the area out again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QScrollBar *FittingScrollArea::bar() const
{
    return m_scrolled == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

int FittingScrollArea::barRoom() const
{
    if (bar()->maximum() == 0)
        return 0;
    const QSize hint = bar()->sizeHint();
    return m_scrolled == Qt::Horizontal ? hint.height() : hint.width();
}

QSize FittingScrollArea::across(int room) const
{
    return m_scrolled == Qt::Horizontal ? QSize(0, room) : QSize(room, 0);
}

bool FittingScrollArea::overNestedScrollArea(QPoint inViewport) const
{
    for (QWidget *under = viewport()->childAt(inViewport); under && under != viewport();
         under = under->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea *>(under))
            return true;
    }
    return false;
}

QScrollArea *scrolledList(const QString &objectName, QWidget *parent, QVBoxLayout *&column)
{
    auto *holder = new QWidget;
    column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 10, 0);
    column->addStretch();
    return new FittingScrollArea(Qt::Vertical, objectName, holder, parent, true);
}

void clearList(QVBoxLayout *column)
{
    while (column->count() > 1) {
        QLayoutItem *item = column->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void onLeftClick(QWidget *target, std::function<void()> action)
{
    target->setCursor(Qt::PointingHandCursor);
    reportClicks(target, std::move(action));
}

namespace {

// Lives as a child of the widget it presses.
class KeyPresser : public QObject {
public:
    KeyPresser(QWidget *target, std::function<void()> action)
        : QObject(target)
        , m_action(std::move(action))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent() || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space)
            return QObject::eventFilter(watched, event);
        if (!key->isAutoRepeat()) {
            // A copy: the action may delete the widget, and this presser with it.
            const std::function<void()> action = m_action;
            action();
        }
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void pressableByKeys(QWidget *target, std::function<void()> action)
{
    target->setFocusPolicy(Qt::TabFocus);
    new KeyPresser(target, std::move(action));
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, themeColors().muted);
    return label;
}

QLabel *headingLabel(const QString &text, QWidget *parent)
{
    return formHeading(
        text, {.style = headingStyle, .objectName = QStringLiteral("headingLabel"), .format = Qt::PlainText}, parent);
}

void setTextColor(QLabel *label, const QColor &color)
{
    ::setTextColor(label, color.isValid() ? color : themeColors().onSurface);
}

QHBoxLayout *headingRow(const QString &heading, QWidget *owner, const std::function<void()> &onClose)
{
    auto *row = new QHBoxLayout;
    row->addWidget(headingLabel(heading, owner), 1);
    if (onClose) {
        QToolButton *close = headingCloseButton(owner, onClose);
        close->setFocusPolicy(Qt::NoFocus);
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return row;
}

QVBoxLayout *dialogColumn(QWidget *owner, int width, int spacing, const QString &heading,
                          const std::function<void()> &onClose)
{
    if (width > 0)
        owner->setFixedWidth(width);
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(spacing);
    layout->addLayout(headingRow(heading, owner, onClose));
    return layout;
}

QVBoxLayout *explainedDialogColumn(QWidget *owner, int width, const QString &heading, const QString &explanation,
                                   const std::function<void()> &onClose, QLabel **explanationLabel)
{
    QVBoxLayout *layout = dialogColumn(owner, width, 10, heading, onClose);
    QLabel *label = mutedLabel(explanation, owner);
    layout->addWidget(label);
    if (explanationLabel)
        *explanationLabel = label;
    return layout;
}

void addActionRow(QBoxLayout *layout, QWidget *owner, const QString &actionText, const QString &actionName,
                  const std::function<void()> &onAction, const std::function<void()> &onCancel)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *action = new ContainerIconButton({.text = actionText}, owner);
    action->setObjectName(actionName);
    auto *cancel = new ContainerIconButton(
        {.text = QStringLiteral("Abbrechen"), .background = red, .foreground = Qt::white}, owner);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(action);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(action, &ContainerIconButton::clicked, owner, onAction);
    QObject::connect(cancel, &ContainerIconButton::clicked, owner, onCancel);
}

Panel::Panel(QWidget *parent)
    : QFrame(parent)
{
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColors().panel);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (hasFocus()) {
        painter.setPen(QPen(themeColors().primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
}

void Panel::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    update();
}

void Panel::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    update();
}

Panel *amountPanel(QLabel **label, QWidget *parent)
{
    auto *panel = new Panel(parent);
    panel->setFixedHeight(80);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(20, 0, 20, 0);
    auto *text = new QLabel(panel);
    text->setObjectName(QStringLiteral("amountLabel"));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFont(scaledFont(panel->font(), 2.0, QFont::Bold));
    layout->addWidget(text);
    *label = text;
    return panel;
}

} // namespace pos_ui

} // namespace pos
