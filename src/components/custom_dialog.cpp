#include "components/custom_dialog.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/dialog_heading_row.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "components/window_translucency.h"

QSize dialogConstraits(const QWidget *context)
{
    const QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 1000;
    return {800, static_cast<int>(height * 0.8)};
}

namespace {

constexpr int frameShadow = 14; // room around the dialog's surface for its shadow
constexpr int screenGap = 12;   // free above and below a dialog that fills the screen's height
constexpr int leastScrolledHeight = 120;
constexpr int scrollBarGap = 8; // between the rows and the scroll bar beside them

} // namespace

// The rows of a dialog body between its heading and its buttons once they do not fit the screen: as
// high as its content wants, up to the room the frame leaves it, and as wide as the content with the
// scroll bar beside it (a plain scroll area would take a width and height of its own choosing).
class DialogBodyScrollArea : public QScrollArea {
public:
    explicit DialogBodyScrollArea(QWidget *parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("dialogBodyScrollArea"));
        // Tab goes from the rows above to the buttons below, never to the area itself.
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
                [this](int, int maximum) { setViewportMargins(0, 0, maximum > 0 ? scrollBarGap : 0, 0); });
    }

    void setContent(QWidget *content)
    {
        setWidget(content);
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
    }

    void setHeightLimit(int limit)
    {
        if (limit == m_limit)
            return;
        m_limit = limit;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const QSize wanted = content->sizeHint();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(wanted.width()) : wanted.height();
        const int bar = height > m_limit ? verticalScrollBar()->sizeHint().width() + scrollBarGap : 0;
        return {wanted.width() + bar, std::min(height, m_limit)};
    }
    QSize minimumSizeHint() const override
    {
        const QSize hint = sizeHint();
        return {hint.width(), std::min(hint.height(), leastScrolledHeight)};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The rows changed: the body lays the area out again, and the frame gives it its room.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int m_limit = QWIDGETSIZE_MAX;
};

namespace {

// Whether `item` shows a button with a label (an icon inside a field does not count).
bool holdsButton(QLayoutItem *item, const QWidget *body)
{
    if (QWidget *widget = item->widget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return !button->text().isEmpty();
        const auto buttons = widget->findChildren<QAbstractButton *>();
        return std::any_of(buttons.cbegin(), buttons.cend(), [body](const QAbstractButton *button) {
            return !button->text().isEmpty() && button->isVisibleTo(body);
        });
    }
    if (QLayout *layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (holdsButton(layout->itemAt(i), body))
                return true;
        }
    }
    return false;
}

QBoxLayout *asColumn(QLayout *layout)
{
    auto *box = qobject_cast<QBoxLayout *>(layout);
    return box && box->direction() == QBoxLayout::TopToBottom ? box : nullptr;
}

// Moves the rows [begin, end) of `column` to the end of `into`, each with its stretch and alignment.
void moveRows(QBoxLayout *column, int begin, int end, QVBoxLayout *into)
{
    for (int moved = begin; moved < end; ++moved) {
        const int stretch = column->stretch(begin);
        QLayoutItem *item = column->takeAt(begin);
        if (QWidget *widget = item->widget()) {
            into->addWidget(widget, stretch, item->alignment());
            delete item;
        } else if (QLayout *layout = item->layout()) {
            into->addLayout(layout, stretch);
        } else if (stretch > 0) {
            into->addStretch(stretch);
            delete item;
        } else {
            into->addItem(item);
        }
    }
}

// Moves what of `column` lies above its buttons, from row `begin` on, to `into`: the rows before the last
// one holding a labelled button (all rows when none does) and, where that row is a column of its own
// (the rows a dialog adds to its frame's content, its buttons last), what of that lies above its
// buttons. Returns whether a row moved.
bool moveAboveButtons(QBoxLayout *column, int begin, QVBoxLayout *into, const QWidget *body)
{
    int buttons = column->count() - 1;
    while (buttons >= begin && !holdsButton(column->itemAt(buttons), body))
        --buttons;
    const int end = buttons < begin ? column->count() : buttons;
    bool moved = end > begin;
    moveRows(column, begin, end, into);
    if (buttons < begin)
        return moved;
    if (QBoxLayout *inner = asColumn(column->itemAt(begin)->layout()); inner && inner->count() > 1) {
        auto *nested = new QVBoxLayout;
        nested->setSpacing(inner->spacing());
        if (moveAboveButtons(inner, 0, nested, body)) {
            into->addLayout(nested);
            moved = true;
        } else {
            delete nested;
        }
    }
    return moved;
}

// A layout keeps the height a widget had for its width until the widget itself says its size changed.
// A field whose list opens or whose text wraps says so to its own layout first, and the scrolled rows
// could lay out in between with the height it had before: its open list pressed into the closed box
// and its text cut, while the rows kept their old height instead of growing and scrolling. Items that
// ask the widget each time give it the height it asks for now.
void askForHeightEachTime(QLayout *layout)
{
    auto *column = qobject_cast<QBoxLayout *>(layout);
    for (int row = 0; row < layout->count(); ++row) {
        QLayoutItem *item = layout->itemAt(row);
        if (QLayout *inner = item->layout()) {
            askForHeightEachTime(inner);
            continue;
        }
        QWidget *widget = item->widget();
        if (!column || !widget || !widget->hasHeightForWidth())
            continue;
        const int stretch = column->stretch(row);
        const Qt::Alignment alignment = item->alignment();
        delete column->takeAt(row);
        auto *fresh = new QWidgetItem(widget);
        fresh->setAlignment(alignment);
        column->insertItem(row, fresh);
        column->setStretch(row, stretch);
    }
}

// Moves the rows of `body`'s vertical layout between its heading (the first row) and its buttons into a
// scroll area in their place (see moveAboveButtons); a body that only wraps one widget is read as that
// widget. Null when the body is not laid out so, or nothing lies between.
DialogBodyScrollArea *scrollBetweenHeadingAndButtons(QWidget *body)
{
    QWidget *holder = body;
    while (holder->layout() && holder->layout()->count() == 1 && holder->layout()->itemAt(0)->widget() &&
           !qobject_cast<QAbstractScrollArea *>(holder->layout()->itemAt(0)->widget()))
        holder = holder->layout()->itemAt(0)->widget();
    QBoxLayout *column = asColumn(holder->layout());
    if (!column)
        return nullptr;
    int heading = 0;
    while (heading < column->count() && column->itemAt(heading)->spacerItem())
        ++heading;
    if (heading >= column->count())
        return nullptr;

    // Moving a widget to another parent takes the focus from it: a field being typed in keeps it.
    const QPointer<QWidget> focused =
        body->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(column->spacing());
    if (!moveAboveButtons(column, heading + 1, rows, body)) {
        delete rows;
        return nullptr;
    }
    askForHeightEachTime(rows);
    auto *scroll = new DialogBodyScrollArea(holder);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dialogBodyContent"));
    content->setLayout(rows);
    scroll->setContent(content);
    column->insertWidget(heading + 1, scroll, 1);
    // The scrolled rows take the room there is: a stretch left below the buttons would share it with
    // them and leave an empty strip under a cramped view of the rows.
    for (int row = 0; row < column->count(); ++row) {
        if (column->itemAt(row)->spacerItem() && column->stretch(row) > 0)
            column->setStretch(row, 0);
    }
    if (holder->isVisible())
        scroll->show();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return scroll;
}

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
        m_typed = new FormChangeTracker(body);
    }
}

bool CustomDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // The frame's layout has just given it the size its body asks for now: a body that grew or shrank
    // stays centred, unless the user moved the dialog.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        fitToScreen();
        if (!m_moved)
            centreOverParent();
        keepOnScreen();
    }
    return handled;
}

void CustomDialog::paintEvent(QPaintEvent *)
{
    paintDialogFrame(this);
}

void CustomDialog::keyPressEvent(QKeyEvent *event)
{
    if (escapeAsksBeforeDropping(event, m_typed, this, [this] { reject(); }))
        return;
    QDialog::keyPressEvent(event);
}

void CustomDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitToScreen();
    centreOverParent();
    keepOnScreen();
}

QRect CustomDialog::screenArea() const
{
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = anchor && anchor->screen() ? anchor->screen() : this->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void CustomDialog::fitToScreen()
{
    const QRect area = screenArea();
    if (!m_body || !m_body->layout() || !layout() || !area.isValid())
        return;
    const auto settle = [this] {
        m_body->layout()->activate();
        layout()->activate();
    };
    settle();
    const int room = area.height() - 2 * screenGap;
    if (!m_bodyScroll) {
        if (height() <= room)
            return;
        m_bodyScroll = scrollBetweenHeadingAndButtons(m_body);
        if (!m_bodyScroll)
            return;
        settle();
    }
    const int besides = height() - m_bodyScroll->height();
    m_bodyScroll->setHeightLimit(std::max(leastScrolledHeight, room - besides));
    settle();
}

void CustomDialog::keepOnScreen()
{
    const QRect area = screenArea();
    if (!area.isValid())
        return;
    const QRect frame = frameGeometry();
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.x() || y != frame.y())
        move(pos() + QPoint(x - frame.x(), y - frame.y()));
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
    if (m_dragging) {
        m_moved = true;
        move(event->globalPosition().toPoint() - m_dragOffset);
    }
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
    setTextColor(explanationLabel, c.muted);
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
