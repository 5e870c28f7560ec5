/*
 * Paints one offer as a rounded tile or over a whole screen, on a gradient or a picture, with its
 * texts on top. Both widgets fetch their picture in the constructor: the bytes come from the
 * caller, the session's cache or a download, which asks for a repaint when it arrives. Whether a
 * picture belongs to the offer is decided from the offer and the preview, not from the pixmap
 * having loaded. Text sizes follow the window's width, so they are worked out during painting.
 */
#include "offer_components/offer_card.h"

#include <QPainter>
#include <QPainterPath>

#include "components/cover_painting.h"
#include "core/utils/file_helpers.h"
#include "media_components/deliver.h"
#include "media_components/picture_cache.h"
#include "offer_components/offer_painting.h"
#include "platform/picture_bytes.h"

namespace {

bool hasPictureAddress(const Offer &offer)
{
    return offer.backgroundImageUrl && !offer.backgroundImageUrl->isEmpty();
}

// Both parameters are taken by value because a coroutine keeps them in its own frame; references
// could dangle once the caller has returned and the download is still suspended.
QCoro::Task<QByteArray> downloadWith(BinaryDownloader download, QString url)
{
    co_return co_await download(url);
}

// Shows the picture at `url` in `owner` once it is there: at once from the session's cache, otherwise
// after the download. A picture that cannot be had leaves the white background.
template <typename Owner>
void fetchPicture(Owner *owner, QPixmap *target, const QString &url, BinaryDownloader download)
{
    // A cache hit fills the pixmap while the owner is still being constructed, before its first
    // paint, so no `update()` is needed here.
    if (const std::optional<QByteArray> cached = cachedPicture(url)) {
        loadPicture(*target, *cached);
        return;
    }
    // An empty function, the default in both constructors, means the ordinary download by URL.
    if (!download)
        download = urlDownloadBinary;
    deliver(
        owner, downloadWith(download, url),
        [owner, target, url](QByteArray bytes) {
            // Only bytes that load as a picture are remembered, so an unusable answer does not
            // enter the cache and a later card asks for the address again.
            if (loadPicture(*target, bytes)) {
                rememberPicture(url, bytes);
                owner->update();
            }
        },
        [](const std::exception &) {});
}

double screenWidthOf(const QWidget *widget)
{
    return widget->window()->width();
}

double defaultTextSize(const QWidget *widget)
{
    // QFontInfo gives a pixel size even when the font was set in points, where
    // `QFont::pixelSize()` would return -1.
    return QFontInfo(widget->font()).pixelSize();
}

// The faint grain over an offer without a picture.
void drawOfferNoise(QPainter &painter, const QRectF &area)
{
    painter.save();
    // Bracketed by save and restore, since the texts are painted afterwards with the same painter
    // and must not inherit the 10 % opacity.
    painter.setOpacity(0.1);
    drawCovering(painter, area, offerNoise());
    painter.restore();
}

// The offer's picture over `area`; darkened, the texts on it stay readable.
void drawOfferPicture(QPainter &painter, const QRectF &area, const QPixmap &picture, bool darkened)
{
    drawCovering(painter, area, picture);
    // Black at alpha 77 of 255, about 30 %.
    if (darkened)
        painter.fillRect(area, QColor(0, 0, 0, 77));
}

} // namespace

OfferCard::OfferCard(Offer offer, int cardsPerRow, std::optional<QByteArray> previewImage, BinaryDownloader download,
                     QWidget *parent)
    : QWidget(parent)
    , m_offer(std::move(offer))
    , m_cardsPerRow(std::max(1, cardsPerRow))
    , m_previewImage(std::move(previewImage))
{
    setObjectName(QStringLiteral("offerCard"));
    // A preview wins over the offer's own address, and then nothing is downloaded.
    if (m_previewImage)
        loadPicture(m_picture, *m_previewImage);
    else if (hasPictureAddress(m_offer))
        fetchPicture(this, &m_picture, *m_offer.backgroundImageUrl, std::move(download));
}

bool OfferCard::usesPicture() const
{
    // True as soon as a picture is intended. While the download runs, or after it failed, the tile
    // therefore stays white and does not fall back to the gradient.
    return m_previewImage.has_value() || hasPictureAddress(m_offer);
}

bool OfferCard::isDarkened() const
{
    // Without any text there is nothing to keep readable, so the picture keeps its full
    // brightness.
    return usesPicture() && !allLinesEmpty(m_offer);
}

double OfferCard::textScale(bool secondLine) const
{
    return offerTextScale(screenWidthOf(this), m_cardsPerRow, secondLine);
}

QSize OfferCard::sizeHint() const
{
    return {480, 270};
}

void OfferCard::paintEvent(QPaintEvent *)
{
    // The tile is drawn whole and then laid down at its opacity, so that layers of a disabled tile do
    // not shine through one another.
    const qreal ratio = devicePixelRatioF();
    // The layer is sized in device pixels: a tile of 480 x 270 at ratio 2 gets 960 x 540. With the
    // ratio set on the image, `paintTile` still works in logical coordinates.
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the corners outside the rounded clip are not
    // painted later, so they have to be cleared first.
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the widget. A painter
        // on an image does not know the widget's font, hence the explicit `setFont`.
        QPainter painter(&layer);
        painter.setFont(font());
        paintTile(painter);
    }
    QPainter painter(this);
    painter.setOpacity(tileOpacity());
    painter.drawImage(QPointF(0, 0), layer);
}

void OfferCard::paintTile(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile = rect();
    QPainterPath corners;
    corners.addRoundedRect(tile, 8, 8);
    // The clip stays in force for the background and the texts alike.
    painter.setClipPath(corners);

    if (!usesPicture()) {
        QLinearGradient gradient(tile.bottomLeft(), tile.topRight());
        gradient.setColorAt(0, offerColor(m_offer.color1));
        gradient.setColorAt(1, offerColor(m_offer.color2));
        painter.fillRect(tile, gradient);
        drawOfferNoise(painter, tile);
    } else {
        painter.fillRect(tile, Qt::white);
        drawOfferPicture(painter, tile, m_picture, isDarkened());
    }

    paintOfferTexts(painter, tile, m_offer,
                    {.baseSize = defaultTextSize(this),
                     .scale = textScale(false),
                     .maxLinesPerText = 2,
                     .startAlignedOuterLines = false});
}

FullScreenOfferCard::FullScreenOfferCard(Offer offer, BinaryDownloader download, QWidget *parent)
    : QWidget(parent)
    , m_offer(std::move(offer))
{
    setObjectName(QStringLiteral("fullScreenOfferCard"));
    if (hasPictureAddress(m_offer))
        fetchPicture(this, &m_picture, *m_offer.backgroundImageUrl, std::move(download));
}

bool FullScreenOfferCard::isDarkened() const
{
    return hasPictureAddress(m_offer) && !allLinesEmpty(m_offer);
}

double FullScreenOfferCard::textScale(bool secondLine) const
{
    return offerTextScale(screenWidthOf(this), 1, secondLine);
}

void FullScreenOfferCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF screen = rect();
    // Neither gradient nor white is filled in here, so whatever lies beneath this widget remains
    // visible under the grain.
    if (!hasPictureAddress(m_offer))
        drawOfferNoise(painter, screen);
    else
        drawOfferPicture(painter, screen, m_picture, isDarkened());
    paintOfferTexts(painter, screen, m_offer,
                    {.baseSize = defaultTextSize(this),
                     .scale = textScale(false),
                     .maxLinesPerText = 0,
                     .startAlignedOuterLines = true});
}
