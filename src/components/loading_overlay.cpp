#include "components/loading_overlay.h"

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

// One pass of a box blur of radius 1 along the rows (or, with `vertical`, the columns) of a premultiplied
// picture. Three passes each way come close to a Gaussian of sigma 1.4: sigma 5 at the quarter size.
QImage boxBlurPass(const QImage &source, bool vertical)
{
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    const uchar *in = source.constBits();
    uchar *out = result.bits();
    const qsizetype inLine = source.bytesPerLine();
    const qsizetype outLine = result.bytesPerLine();
    const int lines = vertical ? source.width() : source.height();
    const int length = vertical ? source.height() : source.width();
    const auto pixelAt = [&](int line, int at) {
        return vertical ? reinterpret_cast<const QRgb *>(in + at * inLine)[line]
                        : reinterpret_cast<const QRgb *>(in + line * inLine)[at];
    };
    for (int line = 0; line < lines; ++line) {
        for (int at = 0; at < length; ++at) {
            int alpha = 0, red = 0, green = 0, blue = 0;
            const int first = qMax(0, at - 1);
            const int last = qMin(length - 1, at + 1);
            for (int near = first; near <= last; ++near) {
                const QRgb pixel = pixelAt(line, near);
                alpha += qAlpha(pixel);
                red += qRed(pixel);
                green += qGreen(pixel);
                blue += qBlue(pixel);
            }
            const int count = last - first + 1;
            const QRgb blurred = qRgba(red / count, green / count, blue / count, alpha / count);
            if (vertical)
                reinterpret_cast<QRgb *>(out + at * outLine)[line] = blurred;
            else
                reinterpret_cast<QRgb *>(out + line * outLine)[at] = blurred;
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
