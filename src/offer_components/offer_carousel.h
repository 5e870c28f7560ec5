#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QList>
#include <QWidget>

#include "offer_repository/models/offer.h"

class QTimer;
class QVariantAnimation;

// How a carousel lays out and moves its pages. The stations differ only in these.
struct OfferCarouselOptions {
    // Width of one page as a share of the carousel's width; below 1 the neighbours show at the sides.
    double viewportFraction = 1.0;
    // Width ÷ height of one page; 0 makes every page as high as the carousel.
    double aspectRatio = 0.0;
    std::chrono::milliseconds interval{10000};
    std::chrono::milliseconds transition{1000};
    // How much the page in the middle stands out: its neighbours shrink by this share.
    double enlargeCenterPage = 0.0;
};

// Builds the widget of one page; the carousel owns it and sets its geometry.
using OfferPageBuilder = std::function<QWidget *(const Offer &offer, QWidget *parent)>;

// An endless horizontal row of offer pages that advances by itself, one page per interval, with an
// animated transition. With fewer than two offers nothing moves; with none the carousel is empty.
class OfferCarousel : public QWidget {
    Q_OBJECT

public:
    OfferCarousel(OfferCarouselOptions options, OfferPageBuilder buildPage, QWidget *parent = nullptr);
    ~OfferCarousel() override;

    // A list differing from the shown one rebuilds the pages and starts again at the first, which is in
    // front without `pageChanged`: that signal only reports arriving at a page.
    void setOffers(QList<Offer> offers);
    const QList<Offer> &offers() const { return m_offers; }

    // -1 while empty.
    int currentIndex() const { return m_offers.isEmpty() ? -1 : m_current; }
    std::optional<Offer> currentOffer() const;
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QWidget *page(int index) const;
    bool isMoving() const;

    void setInterval(std::chrono::milliseconds interval);
    void setTransitionDuration(std::chrono::milliseconds duration);

    // Moves on to the next page now, as the interval would; the interval starts again after it.
    void advance();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // A transition ended with `offer` (at `index`) in front.
    void pageChanged(int index, const Offer &offer);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPages();
    void finishTransition();
    void restartTimer();

    OfferCarouselOptions m_options;
    OfferPageBuilder m_buildPage;
    QList<Offer> m_offers;
    QList<QWidget *> m_pages;
    int m_current = 0;
    // 0 at rest, growing to 1 while the next page slides in.
    double m_progress = 0;
    QTimer *m_timer;
    QVariantAnimation *m_slide;
};
