#include "features/television/screens/television_screen.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/progress_animation.h"
#include "components/style.h"
#include "components/window_close_guard.h"
#include "features/television/blocs/television_bloc.h"
#include "features/television/screens/celebration_overlay.h"
#include "features/television/screens/flip_counter.h"
#include "job_repository/api_job_repository.h"
#include "offer_components/offer_card.h"
#include "offer_components/offer_carousel.h"
#include "offer_components/offer_painting.h"
#include "offer_repository/api_offer_repository.h"

namespace television {

namespace television_screen {

// One page of the carousel: the offer's diagonal gradient (white behind a picture) with the offer
// over it.
class OfferPage : public QWidget {
public:
    OfferPage(const Offer &offer, BinaryDownloader download, QWidget *parent)
        : QWidget(parent)
        , m_offer(offer)
    {
        setObjectName(QStringLiteral("televisionOfferPage"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new FullScreenOfferCard(offer, std::move(download)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_offer.backgroundImageUrl && !m_offer.backgroundImageUrl->isEmpty()) {
            painter.fillRect(rect(), Qt::white);
            return;
        }
        QLinearGradient gradient(rect().bottomLeft(), rect().topRight());
        gradient.setColorAt(0, offerColor(m_offer.color1));
        gradient.setColorAt(1, offerColor(m_offer.color2));
        painter.fillRect(rect(), gradient);
    }

private:
    Offer m_offer;
};

} // namespace television_screen

TelevisionScreen::TelevisionScreen(TelevisionBloc &bloc, TelevisionTimings timings, BinaryDownloader download,
                                   QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_download(std::move(download))
{
    setObjectName(QStringLiteral("televisionScreen"));
    // Closing the window leaves the display like its back arrow.
    auto *closeGuard = new WindowCloseGuard(this, [this] {
        if (m_left || !isVisible())
            return false;
        leave();
        return true;
    });
    connect(closeGuard, &WindowCloseGuard::attached, this, [](QWidget *window) { FlushBar::dismissAll(window); });
    setFocusPolicy(Qt::StrongFocus);

    OfferCarouselOptions options;
    options.viewportFraction = 1.0;
    options.aspectRatio = 0; // each page as large as the window
    options.interval = timings.carouselInterval;
    options.transition = timings.carouselTransition;
    m_carousel = new OfferCarousel(
        options,
        [download = m_download](const Offer &offer, QWidget *parent) -> QWidget * {
            return new television_screen::OfferPage(offer, download, parent);
        },
        this);
    connect(m_carousel, &OfferCarousel::pageChanged, this, [this](int, const Offer &offer) { onPageChanged(offer); });

    m_celebration = new CelebrationOverlay(this);
    m_celebration->hide();

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("jobCounterColumn"));
    m_column->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(QStringLiteral("Anzahl unserer Aufträge"));
    m_title->setObjectName(QStringLiteral("jobCounterTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(30);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    m_counter = new FlipCounter();
    QFont counterFont = m_counter->font();
    counterFont.setPixelSize(80);
    counterFont.setBold(true);
    m_counter->setFont(counterFont);
    m_counter->setRollDuration(timings.counterRoll);
    m_counter->setMinimumHeight(QFontMetrics(counterFont).height());
    column->addWidget(m_counter);
    m_columnOpacity = new QGraphicsOpacityEffect(m_column);
    m_column->setGraphicsEffect(m_columnOpacity);

    m_back = iconToolButton(kitIcon(IconKind::arrowBack, Qt::white), QStringLiteral("backButton"),
                            QStringLiteral("Zurück"), 28, this);
    m_back->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 70); border-radius: 22px; "
                                         "padding: 8px; }"));
    connect(m_back, &QToolButton::clicked, this, &TelevisionScreen::leave);

    m_animation = progressAnimation(this, int(timings.celebration.count()), QEasingCurve::Linear,
                                    [this](qreal progress) { m_celebration->setProgress(progress); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_celebration->hide();
        applyCounterLook();
        if (!m_left)
            m_bloc.add(TelevisionAnimationEnd{});
    });

    connect(&m_bloc, &BlocBase::stateChanged, this, &TelevisionScreen::onState);
    m_counter->setValue(m_bloc.state().count);
    m_carousel->setOffers(m_bloc.state().offers);
    applyCounterLook();
    placeLayers();
}

TelevisionScreen::~TelevisionScreen() = default;

bool TelevisionScreen::isCelebrating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double TelevisionScreen::counterOpacity() const
{
    return m_columnOpacity->opacity();
}

void TelevisionScreen::onState()
{
    const TelevisionState &state = m_bloc.state();
    if (state.offers != m_carousel->offers()) {
        // A new list starts again at its first page, before which no offer is in front.
        m_carousel->setOffers(state.offers);
        m_currentOffer.reset();
        m_counterColor = Qt::white;
    }
    m_counter->setValue(state.count);
    if (state.status == TelevisionStatus::animation) {
        // Every new job starts the celebration from its beginning.
        m_animation->stop();
        m_celebration->setProgress(0);
        m_celebration->show();
        m_celebration->raise();
        m_column->raise();
        m_back->raise();
        m_animation->start();
    }
    applyCounterLook();
}

void TelevisionScreen::onPageChanged(const Offer &offer)
{
    m_currentOffer = offer;
    m_counterColor = offerColor(offer.textColor);
    applyCounterLook();
}

void TelevisionScreen::applyCounterLook()
{
    m_column->setVisible(!(m_currentOffer && m_currentOffer->disableJobCount));
    m_columnOpacity->setOpacity(isCelebrating() ? 1.0 : 0.7);
    m_title->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; }").arg(m_counterColor.name(QColor::HexArgb)));
    m_counter->setColor(m_counterColor);
}

void TelevisionScreen::placeLayers()
{
    m_carousel->setGeometry(rect());
    m_celebration->setGeometry(rect());
    const int columnWidth = 500;
    const int columnHeight = m_column->sizeHint().height();
    m_column->setGeometry((width() - columnWidth) / 2, height() - 50 - columnHeight, columnWidth, columnHeight);
    m_back->move(20, 20);
    m_back->adjustSize();
}

void TelevisionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

void TelevisionScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void TelevisionScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TelevisionScreen::paintEvent(QPaintEvent *)
{
    // Behind an empty carousel: dark like a switched-on screen, whatever the program's theme.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x12, 0x14, 0x18));
}

void TelevisionScreen::leave()
{
    if (m_left)
        return;
    m_left = true;
    m_animation->stop();
    Q_EMIT leaveRequested();
}

TelevisionScreen *buildTelevisionScreen(std::shared_ptr<ExpressApiRepository> api, std::optional<Shop> shop)
{
    auto *bloc = new TelevisionBloc(std::make_shared<ApiJobRepository>(api), std::make_shared<ApiOfferRepository>(api),
                                    std::move(shop));
    auto *screen = new TelevisionScreen(*bloc);
    bloc->setParent(screen);
    QObject::connect(screen, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    bloc->add(TelevisionLoadOffers{});
    bloc->add(TelevisionLoadCount{});
    bloc->add(TelevisionSubscribeJobs{});
    return screen;
}

} // namespace television
