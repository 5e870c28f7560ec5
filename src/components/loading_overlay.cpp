#include "components/loading_overlay.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/style.h"
#include "components/theme.h"

namespace {

// Gaussian sigma 5; Qt's blur radius is about 2.5 times sigma.
constexpr qreal blurRadius = 12.5;

QImage blurred(const QPixmap &source)
{
    if (source.isNull())
        return {};
    QGraphicsScene scene;
    auto *item = new QGraphicsPixmapItem(source);
    auto *effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(blurRadius);
    effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(effect);
    scene.addItem(item);
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(), QRectF(0, 0, source.width(), source.height()));
    return image;
}

} // namespace

LoadingOverlay::LoadingOverlay(QWidget *covered, const QString &message, QWidget *busyElement, Backdrop backdrop)
    : QWidget(covered)
    , m_covered(covered)
    , m_backdropKind(backdrop)
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    m_busy = busyElement ? busyElement : new BusyIndicator(44);
    m_busy->setParent(this);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);
    layout->addSpacing(50);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(scaledFont(font(), 1.2));
    m_message->setVisible(!message.isEmpty());
    auto *messageRow = new QHBoxLayout;
    messageRow->addStretch();
    messageRow->addWidget(m_message);
    messageRow->addStretch();
    layout->addLayout(messageRow);
    layout->addStretch();
    covered->installEventFilter(this);
    fitToCovered();
    refreshBackdrop();
    raise();
}

QString LoadingOverlay::message() const
{
    return m_message->text();
}

void LoadingOverlay::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

void LoadingOverlay::fitToCovered()
{
    if (!m_covered)
        return;
    setGeometry(m_covered->rect());
    const int maxWidth = qMax(100, static_cast<int>(window()->width() * 0.7));
    m_message->setMaximumWidth(maxWidth);
    m_message->setMinimumWidth(qMin(maxWidth, m_message->fontMetrics().horizontalAdvance(m_message->text()) + 4));
}

void LoadingOverlay::refreshBackdrop()
{
    if (!m_covered || m_refreshing || m_backdropKind == Backdrop::plain)
        return;
    m_refreshing = true;
    // The picture must show the page, not this overlay.
    const bool shown = !isHidden();
    if (shown)
        QWidget::setVisible(false);
    const QPixmap page = m_covered->grab();
    if (shown)
        QWidget::setVisible(true);
    m_backdrop = blurred(page);
    m_refreshing = false;
    update();
}

void LoadingOverlay::showEvent(QShowEvent *event)
{
    fitToCovered();
    raise();
    setFocus();
    QWidget::showEvent(event);
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_covered && event->type() == QEvent::Resize) {
        fitToCovered();
        refreshBackdrop();
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawImage(rect(), m_backdrop);
    QColor veil = themeColors().background;
    veil.setAlpha(90);
    painter.fillRect(rect(), veil);
}

void updateLoadingOverlay(LoadingOverlay *&overlay, QWidget *covered, bool busy, const QString &message,
                          const QString &objectName)
{
    if (busy && !overlay) {
        overlay = new LoadingOverlay(covered, message);
        overlay->setObjectName(objectName);
        overlay->show();
    } else if (busy) {
        overlay->setMessage(message);
    } else if (overlay) {
        overlay->deleteLater();
        overlay = nullptr;
    }
}
