/*
 * Moves a ring of offer pages along, driven by a one-shot timer and an animation. The timer calls
 * `advance`, the animation raises `m_progress` from 0 to 1 and lays the pages out at each step,
 * and `finishTransition` makes the next page current and starts the timer again. Index and
 * progress together give the position from which `layoutPages` derives all geometry. Replacing the
 * offers stops both timer and animation before the old pages are deleted.
 */
#include "offer_components/offer_carousel.h"

#include <cmath>

#include <QEasingCurve>
#include <QTimer>
#include <QVariantAnimation>

OfferCarousel::OfferCarousel(OfferCarouselOptions options, OfferPageBuilder buildPage, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_buildPage(std::move(buildPage))
    , m_timer(new QTimer(this))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("offerCarousel"));
    // Single shot, because the wait begins anew after each transition: with 10000 ms interval and
    // 1000 ms transition the pages change about every 11 seconds.
    m_timer->setSingleShot(true);
    m_timer->setInterval(m_options.interval);
    connect(m_timer, &QTimer::timeout, this, &OfferCarousel::advance);

    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setDuration(static_cast<int>(m_options.transition.count()));
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        layoutPages();
    });
    connect(m_slide, &QVariantAnimation::finished, this, &OfferCarousel::finishTransition);
}

OfferCarousel::~OfferCarousel() = default;

void OfferCarousel::setOffers(QList<Offer> offers)
{
    // An unchanged list leaves the current page, a running transition and the remaining wait
    // untouched.
    if (offers == m_offers && offers.size() == m_pages.size())
        return;
    // Stopping an animation midway does not emit `finished`, so `finishTransition` is not run for
    // pages about to be deleted.
    m_slide->stop();
    m_timer->stop();
    qDeleteAll(m_pages);
    m_pages.clear();
    m_offers = std::move(offers);
    m_current = 0;
    m_progress = 0;
    for (const Offer &offer : std::as_const(m_offers)) {
        QWidget *page = m_buildPage(offer, this);
        // Makes the carousel the owner even if the builder ignored the parent it was given.
        // Reparenting hides a widget, and a child added to a visible parent starts hidden, so
        // `show` must follow.
        page->setParent(this);
        page->show();
        m_pages.append(page);
    }
    layoutPages();
    restartTimer();
}

std::optional<Offer> OfferCarousel::currentOffer() const
{
    if (m_offers.isEmpty())
        return std::nullopt;
    return m_offers.at(m_current);
}

QWidget *OfferCarousel::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

bool OfferCarousel::isMoving() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void OfferCarousel::setInterval(std::chrono::milliseconds interval)
{
    m_options.interval = interval;
    m_timer->setInterval(interval);
    restartTimer();
}

void OfferCarousel::setTransitionDuration(std::chrono::milliseconds duration)
{
    m_options.transition = duration;
    m_slide->setDuration(static_cast<int>(duration.count()));
}

void OfferCarousel::advance()
{
    // A call during a transition is dropped, not queued.
    if (m_pages.size() < 2 || isMoving())
        return;
    m_timer->stop();
    // Without a duration the next page comes to the front directly, with no animation steps.
    if (m_options.transition.count() <= 0) {
        finishTransition();
        return;
    }
    m_slide->start();
}

void OfferCarousel::finishTransition()
{
    if (m_pages.isEmpty())
        return;
    // Wraps round: with three pages, 2 is followed by 0. Raising the index and resetting the
    // progress belong together; 0 + 1 and 1 + 0 are the same position, so the pages do not jump at
    // the end of a slide.
    m_current = (m_current + 1) % static_cast<int>(m_pages.size());
    m_progress = 0;
    layoutPages();
    restartTimer();
    // Emitted last, so that a slot finds the new index, the final layout and the timer already
    // set.
    Q_EMIT pageChanged(m_current, m_offers.at(m_current));
}

void OfferCarousel::restartTimer()
{
    // Starting a running timer begins its full interval again.
    if (m_pages.size() >= 2)
        m_timer->start();
    else
        m_timer->stop();
}

bool OfferCarousel::hasHeightForWidth() const
{
    return m_options.aspectRatio > 0;
}

int OfferCarousel::heightForWidth(int width) const
{
    if (m_options.aspectRatio <= 0)
        return QWidget::heightForWidth(width);
    // For example, width 640 with a viewport fraction of 0.8 and a ratio of 16:9 gives 512 / 1.78
    // = 288.
    return static_cast<int>(std::lround(width * m_options.viewportFraction / m_options.aspectRatio));
}

QSize OfferCarousel::sizeHint() const
{
    const int width = 640;
    return {width, m_options.aspectRatio > 0 ? heightForWidth(width) : 360};
}

void OfferCarousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

// Every page sits at its distance from the page in front, measured the short way round the ring so that
// the row never ends; pages further than one and a half places away are out of sight.
void OfferCarousel::layoutPages()
{
    const int count = static_cast<int>(m_pages.size());
    if (count == 0)
        return;
    const double pageWidth = width() * m_options.viewportFraction;
    const double pageHeight = m_options.aspectRatio > 0 ? pageWidth / m_options.aspectRatio : height();
    const double position = m_current + m_progress;
    for (int index = 0; index < count; ++index) {
        // With five pages and position 0, index 4 is 4 places away, more than 2.5, and becomes -1:
        // the left neighbour. A tie goes to the right, where the next page comes from, so of two
        // pages the waiting one sits at +1.
        double distance = index - position;
        while (distance > count / 2.0)
            distance -= count;
        while (distance <= -count / 2.0)
            distance += count;
        QWidget *page = m_pages.at(index);
        if (std::abs(distance) >= 1.5) {
            page->hide();
            continue;
        }
        // With `enlargeCenterPage` at 0.2 a page shrinks to 0.9 at half a place and to 0.8 at a
        // full one, and no further beyond that.
        const double scale = 1.0 - m_options.enlargeCenterPage * std::min(std::abs(distance), 1.0);
        const double centreX = width() / 2.0 + distance * pageWidth;
        const QRectF area(centreX - pageWidth * scale / 2, height() / 2.0 - pageHeight * scale / 2,
                          pageWidth * scale, pageHeight * scale);
        page->setGeometry(area.toRect());
        page->show();
    }
}
