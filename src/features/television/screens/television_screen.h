#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "media_components/pdf_page.h"
#include "offer_repository/models/offer.h"

class ExpressApiRepository;
class OfferCarousel;
class QGraphicsOpacityEffect;
class QLabel;
class QToolButton;
class QVariantAnimation;
struct Shop;

namespace television {

class CelebrationOverlay;
class FlipCounter;
class TelevisionBloc;

// The display's timings; tests shorten them.
struct TelevisionTimings {
    std::chrono::milliseconds carouselInterval{10000};
    std::chrono::milliseconds carouselTransition{1000};
    std::chrono::milliseconds celebration{6000};
    std::chrono::milliseconds counterRoll{2000};
};

// The shop's waiting-room display: the enabled offers over the whole window, one after the other, and
// the count of the shop's jobs in front of them, celebrated whenever a new job comes in. The back
// arrow, Escape and closing the window leave it.
class TelevisionScreen : public QWidget {
    Q_OBJECT

public:
    explicit TelevisionScreen(TelevisionBloc &bloc, TelevisionTimings timings = {}, BinaryDownloader download = {},
                              QWidget *parent = nullptr);
    ~TelevisionScreen() override;

    OfferCarousel *carousel() const { return m_carousel; }
    FlipCounter *counter() const { return m_counter; }
    QWidget *counterColumn() const { return m_column; }
    CelebrationOverlay *celebration() const { return m_celebration; }
    const std::optional<Offer> &currentOffer() const { return m_currentOffer; }
    QColor counterColor() const { return m_counterColor; }
    bool isCelebrating() const;
    // The counter's opacity: full while celebrating.
    double counterOpacity() const;

Q_SIGNALS:
    void leaveRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onState();
    void onPageChanged(const Offer &offer);
    void applyCounterLook();
    void leave();
    void placeLayers();

    TelevisionBloc &m_bloc;
    BinaryDownloader m_download;
    OfferCarousel *m_carousel = nullptr;
    CelebrationOverlay *m_celebration = nullptr;
    QWidget *m_column = nullptr;
    QLabel *m_title = nullptr;
    FlipCounter *m_counter = nullptr;
    QGraphicsOpacityEffect *m_columnOpacity = nullptr;
    QToolButton *m_back = nullptr;
    QVariantAnimation *m_animation = nullptr;
    QColor m_counterColor = Qt::white;
    std::optional<Offer> m_currentOffer;
    bool m_left = false;
};

// The display with a new holder on the shared client, its loads and its job subscription started; it
// closes the holder when it goes and asks to leave with `leaveRequested`.
TelevisionScreen *buildTelevisionScreen(std::shared_ptr<ExpressApiRepository> api, std::optional<Shop> shop);

} // namespace television
