#include "components/flush_bar.h"

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/item_list_layout.h"
#include "components/page_overlay.h"
#include "components/theme.h"
#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"

namespace {

constexpr int edgeMargin = 12;
constexpr int padding = 16;
constexpr int stripeWidth = 4;
constexpr int slideMs = 500;
constexpr int swipeDistance = 30;
constexpr qsizetype maxDockedBars = 2;

// The widgets served by a notice area, that of a window's among them.
QList<QPointer<QWidget>> &servedWidgets()
{
    static QList<QPointer<QWidget>> served;
    return served;
}

std::shared_ptr<FileOpener> &flushBarFileOpener()
{
    static std::shared_ptr<FileOpener> opener;
    return opener;
}

QList<FlushBar *> barsOf(QWidget *window)
{
    QList<FlushBar *> bars;
    for (FlushBar *bar : window->findChildren<FlushBar *>(Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible() && bar->property("placed").toBool() && !bar->property("leaving").toBool())
            bars.append(bar);
    }
    return bars;
}

// A notice area's bars, newest at the bottom. The newest gets the height its text needs, cut below by the
// area where the page can spare less; each older one above it shows only where it fits whole, and
// waits out of sight (no height, its time running) while it does not: a bar cut in half tells half a
// message. The area claims no width: its bars take that of the column they stand in.
class NoticeStackLayout : public ItemListLayout {
public:
    using ItemListLayout::ItemListLayout;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        const int inner = width - margins.left() - margins.right();
        int height = 0;
        for (const QLayoutItem *item : items())
            if (!item->isEmpty())
                height += (height > 0 ? spacing() : 0) + barHeight(item, inner);
        return height + margins.top() + margins.bottom();
    }
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        int widest = 0;
        for (const QLayoutItem *item : items())
            widest = std::max(widest, item->sizeHint().width());
        return {0, heightForWidth(widest + margins.left() + margins.right())};
    }
    QSize minimumSize() const override { return {0, 0}; }
    Qt::Orientations expandingDirections() const override { return {}; }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const QRect inner = rect.marginsRemoved(contentsMargins());
        int bottom = inner.bottom() + 1;
        bool newest = true;
        bool full = false;
        for (auto it = items().crbegin(); it != items().crend(); ++it) {
            QLayoutItem *item = *it;
            if (item->isEmpty())
                continue;
            const int room = bottom - inner.top();
            const int height = barHeight(item, inner.width());
            if (full || (!newest && height > room)) {
                full = true;
                item->setGeometry(QRect(inner.left(), inner.top(), inner.width(), 0));
                continue;
            }
            // A newest bar higher than the area stands at its top, whole, and the area cuts it below:
            // its title and first lines read rather than all of its text squeezed into each other.
            item->setGeometry(QRect(inner.left(), std::max(inner.top(), bottom - height), inner.width(), height));
            bottom -= height + spacing();
            newest = false;
        }
    }

private:
    static int barHeight(const QLayoutItem *item, int width)
    {
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }
};

} // namespace

FlushBar::FlushBar(QWidget *window, const QString &message, const QString &title, bool error)
    : QWidget(window)
    , m_error(error)
    , m_docked(qobject_cast<NoticeArea *>(window) != nullptr)
{
    setObjectName(QStringLiteral("flushBar"));
    setAttribute(Qt::WA_StyledBackground, false);
    QWidget::hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding + stripeWidth + 4, padding, padding, padding);
    layout->setSpacing(4);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    bold.setPixelSize(qMax(15, font().pixelSize() + 1));
    m_title->setFont(bold);
    m_title->setStyleSheet(QStringLiteral("color: #ffffff;"));
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setStyleSheet(QStringLiteral("color: #e4e4e4;"));
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    // The path is what the worker needs from it: it stays until it was read or copied.
    if (const std::optional<QString> kept = unopenedDocumentPath(message)) {
        m_keptPath = *kept;
        m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_message->setCursor(Qt::IBeamCursor);
        addDocumentActions();
    }

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("dismissTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(durationMs());
    connect(m_timer, &QTimer::timeout, this, &FlushBar::dismiss);

    m_slide = new QPropertyAnimation(this, "pos", this);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);

    if (!m_docked)
        window->installEventFilter(this);
}

NoticeArea::NoticeArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noticeArea"));
    auto *layout = new NoticeStackLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    // The page's layout gives the notices the room it has: they never make the window taller than the
    // screen it is on, nor push the page's controls out of it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget::hide();
}

QSize NoticeArea::sizeHint() const
{
    return {0, width() > 0 ? layout()->totalHeightForWidth(width()) : QWidget::sizeHint().height()};
}

void NoticeArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Its bars wrap otherwise at another width: the page is told the height for this one.
    if (event->size().width() != event->oldSize().width() && sizeHint().height() != height())
        updateGeometry();
}

QSize NoticeArea::minimumSizeHint() const
{
    return {0, 0};
}

void NoticeArea::serve(QWidget *page, NoticeArea *area)
{
    page->setProperty("noticeArea", QVariant::fromValue(static_cast<QObject *>(area)));
    if (!page->isWindow())
        page->installEventFilter(area);
    QList<QPointer<QWidget>> &served = servedWidgets();
    served.removeAll(nullptr);
    if (!served.contains(page))
        served.append(page);
}

NoticeArea *NoticeArea::shownPageAreaIn(QWidget *window)
{
    for (const QPointer<QWidget> &page : std::as_const(servedWidgets())) {
        if (!page || page == window || !page->isVisible() || !window->isAncestorOf(page))
            continue;
        if (NoticeArea *area = qobject_cast<NoticeArea *>(page->property("noticeArea").value<QObject *>()))
            return area;
    }
    return nullptr;
}

bool NoticeArea::eventFilter(QObject *watched, QEvent *event)
{
    // A notice raised while a page without a strip of its own was on show sits in the window's strip for
    // its whole time. The page now on show made room for notices where they cover none of its controls,
    // and the window's strip would take that room from them (the till's keypad reaches down to the
    // window's bottom): the notices move into the page's strip with the time they have left.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        QWidget *window = static_cast<QWidget *>(watched)->window();
        auto *strip = qobject_cast<NoticeArea *>(window->property("noticeArea").value<QObject *>());
        if (strip && strip != this)
            for (FlushBar *bar : barsOf(strip))
                bar->moveInto(this);
    }
    return QWidget::eventFilter(watched, event);
}

NoticeArea *NoticeArea::of(QWidget *context)
{
    for (QWidget *widget = context; widget; widget = widget->parentWidget()) {
        const QVariant served = widget->property("noticeArea");
        if (served.isValid()) {
            // The window's own notices go to the strip of the page on show that has one: the page made
            // room for notices where they cover none of its controls, and the window's strip would take
            // that room from the page's controls (the till's keypad reaches down to the window's bottom).
            if (widget->isWindow())
                if (NoticeArea *page = shownPageAreaIn(widget))
                    return page;
            return qobject_cast<NoticeArea *>(served.value<QObject *>());
        }
        if (widget->isWindow() || qobject_cast<PageOverlay *>(widget))
            return nullptr;
    }
    return nullptr;
}

void FlushBar::setFileOpener(std::shared_ptr<FileOpener> opener)
{
    flushBarFileOpener() = std::move(opener);
}

void FlushBar::addDocumentActions()
{
    auto *actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("documentActions"));
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    const auto action = [&](const QString &text, const QString &name) {
        auto *button = new ContainerIconButton(
            {.text = text, .small = true, .verticalPadding = 4, .horizontalPadding = 12}, actions);
        button->setObjectName(name);
        row->addWidget(button);
        return button;
    };
    connect(action(QStringLiteral("Pfad kopieren"), QStringLiteral("copyPathButton")), &ContainerIconButton::clicked,
            this, [this] { QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(m_keptPath)); });
    if (flushBarFileOpener()) {
        connect(action(QStringLiteral("Ordner öffnen"), QStringLiteral("openFolderButton")),
                &ContainerIconButton::clicked, this, [this] {
                    if (const std::shared_ptr<FileOpener> opener = flushBarFileOpener())
                        opener->openFile(QFileInfo(m_keptPath).absolutePath());
                });
    }
    row->addStretch();
    connect(action(QStringLiteral("Schließen"), QStringLiteral("closeNoticeButton")), &ContainerIconButton::clicked,
            this, &FlushBar::dismiss);
    layout()->addWidget(actions);
}

void FlushBar::restartDismissTimer()
{
    if (!isLasting())
        m_timer->start(durationMs());
}

void FlushBar::moveInto(NoticeArea *area)
{
    const int left = m_timer->isActive() ? m_timer->remainingTime() : -1;
    QWidget *from = parentWidget();
    from->layout()->removeWidget(this);
    setParent(area);
    setProperty("placed", false);
    show();
    if (left >= 0)
        m_timer->start(left);
    if (barsOf(from).isEmpty())
        from->hide();
}

FlushBar *generateCustomFlushBar(QWidget *context, const QString &message, const QString &title, bool error)
{
    if (NoticeArea *area = NoticeArea::of(context))
        return new FlushBar(area, message, title, error);
    return new FlushBar(context->window(), message, title, error);
}

QString FlushBar::title() const
{
    return m_title->text();
}

QString FlushBar::message() const
{
    return m_message->text();
}

QRect FlushBar::restingGeometry(int bottom) const
{
    const int width = parentWidget()->width() - 2 * edgeMargin;
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    return {edgeMargin, bottom - height, width, height};
}

void FlushBar::placeAll()
{
    // Newest at the bottom; older bars move up above it.
    QList<FlushBar *> bars = barsOf(parentWidget());
    int bottom = parentWidget()->height() - edgeMargin;
    for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
        FlushBar *bar = *it;
        const QRect target = bar->restingGeometry(bottom);
        bar->resize(target.size());
        if (bar->m_slide->state() == QAbstractAnimation::Running &&
            bar->m_slide->endValue().toPoint() != target.topLeft())
            bar->m_slide->setEndValue(target.topLeft());
        else if (bar->m_slide->state() != QAbstractAnimation::Running && !bar->m_pressed)
            bar->move(target.topLeft());
        bottom = target.top() - 8;
    }
}

void FlushBar::show()
{
    // A message already on show is told once: the new bar takes the place of its copy.
    for (FlushBar *bar : barsOf(parentWidget()))
        if (bar != this && !bar->isLasting() && bar->title() == title() && bar->message() == message())
            bar->dismiss();
    if (m_docked) {
        setProperty("placed", true);
        parentWidget()->layout()->addWidget(this);
        QWidget::show();
        parentWidget()->show();
        restartDismissTimer();
        // A page's strip holds the newest few; older ones make room.
        const QList<FlushBar *> docked = barsOf(parentWidget());
        for (qsizetype i = 0; i + maxDockedBars < docked.size(); ++i)
            docked.at(i)->dismiss();
        return;
    }
    setProperty("placed", true);
    const QRect target = restingGeometry(parentWidget()->height() - edgeMargin);
    setGeometry(target.translated(0, target.height() + 2 * edgeMargin));
    QWidget::show();
    raise();
    placeAll();
    m_slide->stop();
    m_slide->setStartValue(pos());
    m_slide->setEndValue(restingGeometry(parentWidget()->height() - edgeMargin).topLeft());
    m_slide->start();
    restartDismissTimer();
}

void FlushBar::dismissAll(QWidget *window)
{
    if (!window)
        return;
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        bar->dismiss();
}

void FlushBar::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    setProperty("leaving", true);
    m_timer->stop();
    if (m_docked) {
        QWidget *area = parentWidget();
        QWidget::hide();
        if (barsOf(area).isEmpty())
            area->hide();
        Q_EMIT dismissed();
        deleteLater();
        return;
    }
    m_slide->stop();
    m_slide->setStartValue(pos());
    m_slide->setEndValue(QPoint(x(), parentWidget()->height() + edgeMargin));
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        QWidget::hide();
        Q_EMIT dismissed();
        deleteLater();
    });
    m_slide->start();
    placeAll();
}

bool FlushBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_dismissing)
        placeAll();
    return QWidget::eventFilter(watched, event);
}

void FlushBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_pressPosition = event->globalPosition().toPoint();
    m_dragOffset = 0;
    m_timer->stop();
}

void FlushBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_dismissing || m_docked)
        return;
    const int dy = event->globalPosition().toPoint().y() - m_pressPosition.y();
    move(x(), y() + dy - m_dragOffset);
    m_dragOffset = dy;
}

void FlushBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    // A bar in a page's layout does not follow the pointer: a swipe of it is the pointer's way.
    const int swiped = m_docked ? event->globalPosition().toPoint().y() - m_pressPosition.y() : m_dragOffset;
    if (qAbs(swiped) >= swipeDistance) {
        dismiss();
        return;
    }
    if (m_docked) {
        restartDismissTimer();
        return;
    }
    // Not far enough: back into place, and the remaining time starts again.
    placeAll();
    restartDismissTimer();
}

void FlushBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColors().flushBar);
    painter.drawRoundedRect(box, 8, 8);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, stripeWidth, height()), m_error ? themeColors().error : themeColors().secondary);
}
