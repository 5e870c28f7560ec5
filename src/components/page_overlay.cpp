#include "components/page_overlay.h"

#include <QChildEvent>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "components/surface_card.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"

namespace {

// Reports an overlay's end once, whether it finished or was destroyed with its page.
class OverlayWaiter : public QObject {
    Q_OBJECT

public:
    explicit OverlayWaiter(PageOverlay *overlay)
        : m_done(!overlay || overlay->isFinished())
    {
        if (m_done)
            return;
        connect(overlay, &PageOverlay::finished, this, &OverlayWaiter::resolve);
        connect(overlay, &QObject::destroyed, this, &OverlayWaiter::resolve);
    }

    bool isDone() const { return m_done; }

    void resolve()
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT ended();
    }

Q_SIGNALS:
    void ended();

private:
    bool m_done;
};

} // namespace

PageOverlay::PageOverlay(QWidget *body, QWidget *page)
    : QWidget(page)
    , m_body(body)
{
    setObjectName(QStringLiteral("pageOverlay"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    // The body's surface: the dialogs' rounded surface colour with a thin outline.
    m_surface = new SurfaceCard(10, true, this);
    m_surface->setObjectName(QStringLiteral("pageOverlaySurface"));
    auto *surfaceLayout = new QVBoxLayout(m_surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    if (body) {
        body->setParent(m_surface);
        surfaceLayout->addWidget(body);
        m_typed = new FormChangeTracker(body);
    }
    layout->addWidget(m_surface, 0, Qt::AlignCenter);
    if (page) {
        setGeometry(page->rect());
        page->installEventFilter(this);
        // The page's own layers (a stacked layout raising its current page) must not cover the overlay.
        for (QObject *sibling : page->children())
            followSibling(sibling);
    }
    hide();
}

void PageOverlay::followSibling(QObject *sibling)
{
    if (sibling != this && sibling->isWidgetType())
        sibling->installEventFilter(this);
}

void PageOverlay::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    hide();
    deleteLater();
    Q_EMIT finished();
}

bool PageOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            followSibling(static_cast<QChildEvent *>(event)->child());
    } else if (event->type() == QEvent::ZOrderChange || event->type() == QEvent::Show) {
        // Later: the sibling is still being raised or shown.
        QTimer::singleShot(0, this, [self = QPointer<PageOverlay>(this)] {
            if (self && !self->m_finished)
                self->raise();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void PageOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, Theme::instance().isDark() ? 140 : 90));
}

void PageOverlay::keyPressEvent(QKeyEvent *event)
{
    // No key reaches the page below; Escape leaves the dialog as it leaves a dialog window, asking
    // first when something was typed into it.
    if (!escapeAsksBeforeDropping(event, m_typed, this, [this] { finish(); }) && event->key() == Qt::Key_Escape)
        finish();
    event->accept();
}

void PageOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void PageOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
    if (!m_body || !m_body->isAncestorOf(focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> pageOverlayFinished(PageOverlay *overlay)
{
    OverlayWaiter waiter(overlay);
    if (!waiter.isDone())
        co_await qCoro(&waiter, &OverlayWaiter::ended);
}

#include "page_overlay.moc"
