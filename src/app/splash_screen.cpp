#include "app/splash_screen.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include "app/error_screen.h"
#include "assets/assets.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/store/blocs/store_bloc.h"

using namespace authentication;
using namespace store;

SplashScreen::SplashScreen(StoreBloc *store, AuthenticationBloc *authentication, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_authentication(authentication)
{
    setObjectName(QStringLiteral("splashScreen"));
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("splashLogoLabel"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_opacity = new QGraphicsOpacityEffect(m_logo);
    m_opacity->setOpacity(0.0);
    m_logo->setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(fadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve(QEasingCurve::InCubic));
    m_fade->start();

    if (m_store)
        connect(m_store, &BlocBase::stateChanged, this, &SplashScreen::onStoreChanged);
}

SplashScreen::~SplashScreen()
{
    m_fade->stop();
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_measured)
        return;
    m_measured = true;
    // Measured once, after the first frame, from the window: a later resize changes nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_store)
            m_store->add(SetMobileMode{window()->width() < narrowBelow});
    });
}

void SplashScreen::onStoreChanged()
{
    const StoreState &state = m_store->state();
    // Only the shop decides start-up. Once a shop is there the root has moved on to the home screen,
    // and a failure that reaches this page before it is deleted (statistics, a reload) is the home
    // screen's to show.
    if (state.status != StoreStatus::failure || state.store)
        return;
    if (PageStack *stack = PageStack::of(this))
        stack->push(new ErrorScreen(m_authentication, state.message));
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLogo();
}

void SplashScreen::placeLogo()
{
    // Fits inside half the window's width and half its height, centred.
    const QSize box(qMax(1, width() / 2), qMax(1, height() / 2));
    // The logo at its own size lives as long as this screen, which is gone once the shop is loaded; the
    // application-wide picture cache would keep its 1.5 MB of pixels for the whole session.
    if (m_logoSource.isNull())
        m_logoSource = QPixmap::fromImage(assetImage(QStringLiteral("assets/logo.png")));
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled = m_logoSource.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_logo->setPixmap(scaled);
    m_logo->setGeometry((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(), box.height());
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColors().surface);
}
