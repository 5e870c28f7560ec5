#include "components/loading_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/style.h"
#include "components/theme.h"

namespace {

// The page is pictured and blurred at a quarter of its size and drawn scaled back up: a blur of sigma 5
// keeps no detail a quarter-size picture would lose, and picturing and blurring the whole page at full
// size held the UI thread for tens of milliseconds each time a busy overlay came up.
constexpr int backdropScale = 4;

// The mean of two or three premultiplied pixels, channel by channel, rounded down. The divisors are
// constants, which the compiler turns into multiplications: divided by a count known only at run time,
// the blur of a window's backdrop spent most of its time in divisions.
QRgb meanOfTwo(QRgb a, QRgb b)
{
    return qRgba((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2,
                 (qAlpha(a) + qAlpha(b)) / 2);
}

QRgb meanOfThree(QRgb a, QRgb b, QRgb c)
{
    return qRgba((qRed(a) + qRed(b) + qRed(c)) / 3, (qGreen(a) + qGreen(b) + qGreen(c)) / 3,
                 (qBlue(a) + qBlue(b) + qBlue(c)) / 3, (qAlpha(a) + qAlpha(b) + qAlpha(c)) / 3);
}

// The mean of a pixel and those of its two neighbours that exist (`before`, `after` may be null).
QRgb meanAround(const QRgb *before, QRgb pixel, const QRgb *after)
{
    if (before && after)
        return meanOfThree(*before, pixel, *after);
    if (before)
        return meanOfTwo(*before, pixel);
    if (after)
        return meanOfTwo(pixel, *after);
    return pixel;
}

// One pass of a box blur of radius 1 along the rows (or, with `vertical`, the columns) of a premultiplied
// picture. Three passes each way come close to a Gaussian of sigma 1.4: sigma 5 at the quarter size.
// Both run row by row, through the picture's memory in order.
QImage boxBlurPass(const QImage &source, bool vertical)
{
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    const auto rowOf = [&source](int y) {
        return reinterpret_cast<const QRgb *>(source.constScanLine(y));
    };
    for (int y = 0; y < height; ++y) {
        const QRgb *row = rowOf(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (vertical) {
            const QRgb *above = y > 0 ? rowOf(y - 1) : nullptr;
            const QRgb *below = y + 1 < height ? rowOf(y + 1) : nullptr;
            for (int x = 0; x < width; ++x)
                out[x] = meanAround(above ? above + x : nullptr, row[x], below ? below + x : nullptr);
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = meanAround(x > 0 ? row + x - 1 : nullptr, row[x], x + 1 < width ? row + x + 1 : nullptr);
        }
    }
    return result;
}

QImage blurred(QImage picture)
{
    for (int pass = 0; pass < 3; ++pass) {
        picture = boxBlurPass(picture, false);
        picture = boxBlurPass(picture, true);
    }
    return picture;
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
    const QSize size = m_covered->size();
    QImage page(qMax(1, size.width() / backdropScale), qMax(1, size.height() / backdropScale),
                QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(1.0 / backdropScale, 1.0 / backdropScale);
        m_covered->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    if (shown)
        QWidget::setVisible(true);
    m_backdrop = blurred(page);
    m_refreshing = false;
    update();
}

LoadingOverlay::~LoadingOverlay()
{
    returnFocus();
}

void LoadingOverlay::showEvent(QShowEvent *event)
{
    fitToCovered();
    raise();
    if (QWidget *focused = QApplication::focusWidget(); focused && focused != this && !isAncestorOf(focused))
        m_previousFocus = focused;
    setFocus();
    QWidget::showEvent(event);
}

void LoadingOverlay::hideEvent(QHideEvent *event)
{
    // A backdrop picture hides the overlay for a moment only.
    if (!m_refreshing)
        returnFocus();
    QWidget::hideEvent(event);
}

void LoadingOverlay::returnFocus()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused != this && !isAncestorOf(focused))
        return;
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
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
    // Over a widget that draws nothing of its own the veil, the window's background colour, would
    // change no pixel: blending it over a whole window costs a start more than a frame of its own.
    if (m_backdropKind == Backdrop::plain)
        return;
    QPainter painter(this);
    if (!m_backdrop.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_backdrop);
    }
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
