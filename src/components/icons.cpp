/*
 * Turns small SVG fragments into pixmaps and icons of a given colour. A kind is looked up as a
 * fragment, wrapped into a whole SVG document and rendered into an image, and the resulting pixmap
 * is kept in one cache shared by the whole program. Icons take the same path, but through an
 * engine that asks for a pixmap only when a size is wanted, so equal icons share their pixels with
 * each other and with plain pixmaps. The cache grows until releaseUnheldLineDrawings is called,
 * which drops the entries that no caller or icon still shares.
 */
#include "components/icons.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include "components/icon_cache.h"

namespace {

// 24 x 24 drawings: strokes in "C", fills in "C" where a shape is solid, "W" for cut-outs.
const char *drawing(IconKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators names a kind
    // added without a drawing.
    switch (kind) {
    case IconKind::add:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case IconKind::arrowBack:
        return R"(<path d="M19 12H5M11 18l-6-6 6-6"/>)";
    case IconKind::chevronLeft:
        return R"(<path d="M15 18l-6-6 6-6"/>)";
    case IconKind::chevronRight:
        return R"(<path d="M9 18l6-6-6-6"/>)";
    case IconKind::menu:
        return R"(<path d="M4 7h16M4 12h16M4 17h16"/>)";
    case IconKind::search:
        return R"(<circle cx="11" cy="11" r="6.5"/><path d="M20 20l-4.2-4.2"/>)";
    case IconKind::upload:
        return R"(<path d="M12 15V4M7.5 8.5L12 4l4.5 4.5M5 15v3.5A1.5 1.5 0 0 0 6.5 20h11a1.5 1.5 0 0 0 1.5-1.5V15"/>)";
    case IconKind::download:
        return R"(<path d="M12 4v11M7.5 10.5L12 15l4.5-4.5M5 15v3.5A1.5 1.5 0 0 0 6.5 20h11a1.5 1.5 0 0 0 1.5-1.5V15"/>)";
    case IconKind::update:
        return R"(<path d="M20.5 12a8.5 8.5 0 1 1-2.5-6M20.5 3.5V8H16M12 8v4.5l3 2"/>)";
    case IconKind::deleteForever:
        return R"(<path d="M4 6.5h16M9 6.5V4.5h6v2M6 6.5l1 13h10l1-13M10 11l4 4M14 11l-4 4"/>)";
    case IconKind::edit:
        return R"(<path d="M4 20h4.5L19 9.5 14.5 5 4 15.5zM12.5 7l4.5 4.5"/>)";
    case IconKind::cancel:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M15 9l-6 6M9 9l6 6"/>)";
    case IconKind::close:
        return R"(<path d="M18 6L6 18M6 6l12 12"/>)";
    case IconKind::save:
        return R"(<path d="M5 4h11l3.5 3.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1zM8 4v4.5h7V4M7.5 20v-6.5h9V20"/>)";
    case IconKind::checkBox:
        // SVG paints in document order: the tick must follow the filled square, or the square
        // would cover it.
        return R"(<rect x="3.5" y="3.5" width="17" height="17" rx="3" fill="C"/><path d="M8 12.2l2.8 2.8L16.5 9" stroke="W"/>)";
    case IconKind::checkBoxBlank:
        return R"(<rect x="3.5" y="3.5" width="17" height="17" rx="3"/>)";
    case IconKind::help:
        // The dot is filled with "C" and so loses its outline in svgFor: it stays 1.2 units wide,
        // where a stroke of 1.9 would make it 3.1.
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M9.5 9.5a2.6 2.6 0 0 1 5 .8c0 1.8-2.5 2.2-2.5 3.9"/><circle cx="12" cy="17" r="0.6" fill="C"/>)";
    case IconKind::visibility:
        return R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>)";
    case IconKind::visibilityOff:
        return R"(<path d="M4 4l16 16M10 6a9.8 9.8 0 0 1 2-.5c6 0 9.5 6.5 9.5 6.5a17 17 0 0 1-2.6 3.4M6.6 6.7C4 8.5 2.5 12 2.5 12S6 18.5 12 18.5a9.5 9.5 0 0 0 5.3-1.6M9.9 9.9a3 3 0 0 0 4.2 4.2"/>)";
    case IconKind::check:
        return R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)";
    case IconKind::euro:
        return R"(<path d="M17.5 6.5A7 7 0 1 0 17.5 17.5M4 10h9M4 14h9"/>)";
    case IconKind::receipt:
        return R"(<path d="M6 3.5h12v17l-2-1.4-2 1.4-2-1.4-2 1.4-2-1.4-2 1.4zM9 8h6M9 12h6M9 16h3"/>)";
    case IconKind::build:
        return R"(<path d="M14.5 6.5a4 4 0 0 0 5 5L13 18a2.1 2.1 0 0 1-3-3zM14.5 6.5l2.5-2.5a4 4 0 0 0-5 5M8 16l-3.5 3.5"/>)";
    case IconKind::people:
        return R"(<circle cx="9" cy="8" r="3.2"/><path d="M3 19.5c.5-3.2 3-5 6-5s5.5 1.8 6 5M15.5 4.9a3.2 3.2 0 0 1 0 6.2M17 14.6c2.2.5 3.6 2.2 4 4.9"/>)";
    case IconKind::print:
        return R"(<path d="M7 8V3.5h10V8M7 17H5a1.5 1.5 0 0 1-1.5-1.5v-6A1.5 1.5 0 0 1 5 8h14a1.5 1.5 0 0 1 1.5 1.5v6A1.5 1.5 0 0 1 19 17h-2M7 13.5h10v7H7z"/>)";
    case IconKind::creditCard:
        return R"(<rect x="3" y="5.5" width="18" height="13" rx="2"/><path d="M3 10h18M7 15h4"/>)";
    case IconKind::cash:
        return R"(<rect x="2.5" y="6.5" width="19" height="11" rx="1.5"/><circle cx="12" cy="12" r="2.5"/><path d="M6 10v4M18 10v4"/>)";
    case IconKind::calendar:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4"/>)";
    case IconKind::settings:
        return R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/>)";
    case IconKind::inventory:
        return R"(<path d="M3.5 7.5L12 3.5l8.5 4v9L12 20.5l-8.5-4zM3.5 7.5L12 11.5l8.5-4M12 11.5v9"/>)";
    case IconKind::backspace:
        return R"(<path d="M8.5 5.5H20a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H8.5L3 12zM11.5 9.5l5 5M16.5 9.5l-5 5"/>)";
    case IconKind::info:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 11v5.5"/><circle cx="12" cy="7.8" r="0.6" fill="C"/>)";
    case IconKind::warning:
        return R"(<path d="M12 3.5L21.5 20h-19zM12 10v4.5"/><circle cx="12" cy="17.2" r="0.6" fill="C"/>)";
    case IconKind::store:
        return R"(<path d="M4 9.5V20h16V9.5M3 9.5L5 4h14l2 5.5a3 3 0 0 1-6 0 3 3 0 0 1-6 0 3 3 0 0 1-6 0zM10 20v-5h4v5"/>)";
    case IconKind::devices:
        return R"(<rect x="2.5" y="5" width="13" height="10" rx="1"/><path d="M2.5 18h13"/><rect x="17.5" y="8" width="4" height="11" rx="1"/>)";
    case IconKind::send:
        return R"(<path d="M3 20.5L21.5 12 3 3.5l2.5 8.5zM5.5 12h8"/>)";
    case IconKind::shoppingBag:
        return R"(<path d="M5 7.5h14l-1 13H6zM9 10V6.5a3 3 0 0 1 6 0V10"/>)";
    case IconKind::contentCopy:
        return R"(<rect x="8.5" y="7.5" width="11" height="13" rx="1.5"/><path d="M15.5 3.5H6a1.5 1.5 0 0 0-1.5 1.5v11.5"/>)";
    case IconKind::repeat:
        return R"(<path d="M4.5 11V9.5a2 2 0 0 1 2-2h13M16.5 4.5l3 3-3 3M19.5 13v1.5a2 2 0 0 1-2 2h-13M7.5 19.5l-3-3 3-3"/>)";
    case IconKind::pointOfSale:
        return R"(<rect x="6" y="2.5" width="12" height="5" rx="1"/><path d="M12 7.5v3M4.5 10.5h15l1 10h-17zM8 14h2M14 14h2M8 17h8"/>)";
    case IconKind::checklist:
        return R"(<path d="M3.5 6.5l1.5 1.5 3-3M3.5 14.5l1.5 1.5 3-3M11 7h9.5M11 15h9.5"/>)";
    case IconKind::network:
        return R"(<rect x="9" y="3" width="6" height="5" rx="1"/><rect x="3" y="16" width="6" height="5" rx="1"/><rect x="15" y="16" width="6" height="5" rx="1"/><path d="M12 8v4M6 16v-4h12v4"/>)";
    }
    // An empty fragment still makes a well-formed document, so a value outside the enumeration
    // gives a transparent pixmap.
    return "";
}

// Every drawing made so far, by drawing, colour, size and pixel ratio.
QHash<QString, QPixmap> &lineDrawingCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

// Works by plain text replacement, so a fragment must spell the markers exactly, with double
// quotes and no spaces. An element with a "C" or "W" fill must not have a stroke attribute of its
// own, because one is added here and XML forbids the same attribute twice.
QByteArray svgFor(const char *drawing, const QColor &color)
{
    // The colour is split in two because this notation has no alpha: black at alpha 128 becomes
    // "#000000" with an opacity of 0.502.
    const QByteArray colour = color.name(QColor::HexRgb).toLatin1();
    const QByteArray opacity = QByteArray::number(color.alphaF(), 'f', 3);
    QByteArray body(drawing);
    body.replace("fill=\"C\"", QByteArray("fill=\"" + colour + "\" stroke=\"none\""));
    body.replace("fill=\"W\"", "fill=\"#ffffff\" stroke=\"none\"");
    body.replace("stroke=\"W\"", "stroke=\"#ffffff\"");
    // The elements inherit these attributes from the root unless they set their own. The opacities
    // therefore hold for the white parts too, and the stroke width is in grid units: 1.9 of 24 is
    // 3.8 pixels in a 48 pixel picture.
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"" +
                      colour + "\" stroke-opacity=\"" + opacity + "\" fill-opacity=\"" + opacity +
                      "\" stroke-width=\"1.9\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" + body + "</svg>");
}

} // namespace

QPixmap lineDrawingPixmap(const char *drawing, const QColor &color, int size, qreal devicePixelRatio)
{
    // The fragment's text is the key, not its address, so equal drawings from different places
    // share an entry. Here arg() applies to the literal alone, before the joining, so a percent
    // sign in a fragment is left as it is. Size 20 at ratio 2 and size 40 at ratio 1 have equally
    // many pixels but need separate entries, as their ratios differ.
    const QString key =
        QString::fromLatin1(drawing) + QStringLiteral("/%1/%2/%3").arg(color.rgba()).arg(size).arg(devicePixelRatio);
    QHash<QString, QPixmap> &cache = lineDrawingCache();
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    // Size 20 at ratio 1.25 gives 25 pixels; a fraction is rounded to the nearest whole pixel.
    const int pixels = qRound(size * devicePixelRatio);
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the drawing covers only part of it.
    canvas.fill(Qt::transparent);
    QSvgRenderer renderer(svgFor(drawing, color));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    // An image once painted on keeps its paint engine, and with it the buffers its curves were filled
    // in (tens of kilobytes for a large icon), for as long as it lives. The cache keeps a copy of the
    // pixels alone; the canvas and its engine go with this call.
    QPixmap pixmap = QPixmap::fromImage(canvas.copy());
    // Set after rendering, which works in device pixels: 40 pixels at ratio 2 are then laid out as
    // 20.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

void releaseUnheldLineDrawings()
{
    // A reference is needed: a copy of the hash would, once iterated, hold every pixmap a second
    // time, so none would count as unheld.
    QHash<QString, QPixmap> &cache = lineDrawingCache();
    for (auto it = cache.begin(); it != cache.end();) {
        // Pixmap copies share their data, and a detached one has a single holder, here the cache
        // itself. A pixmap still used by a label or an icon has more and stays.
        if (it->isDetached())
            it = cache.erase(it);
        else
            ++it;
    }
}

namespace {

// Must stay in ascending order: pickedSize takes the first that is large enough and falls back to
// the last.
constexpr int iconSizes[] = {16, 20, 24, 32, 48};

// An icon of a line drawing in the sizes above, each drawn when first asked for: a button shows one or
// two of them, and drawing all five (the SVG renderer at up to 48 pixels) cost more than the rest of a
// button's start. Every answer is that of an icon holding all five pixmaps: the size picked for a
// request is the one Qt's pixmap icon picks (the smallest that is large enough, else the largest), and
// it is drawn into such an icon before the icon answers.
class LineDrawingIconEngine : public QIconEngine {
public:
    LineDrawingIconEngine(const char *drawing, const QColor &color)
        : m_drawing(drawing)
        , m_color(color)
    {
    }

    // The inner icon and the list of its sizes are copied together, so the clone knows what it
    // already holds and draws further sizes on its own.
    QIconEngine *clone() const override { return new LineDrawingIconEngine(*this); }
    QString key() const override { return QStringLiteral("LineDrawingIconEngine"); }
    // An icon with no size drawn yet still has something to show.
    bool isNull() override { return false; }

    // Answers without drawing. A request of 18 x 18 picks 20 and is scaled down to 18 x 18; one of
    // 60 x 60 picks 48 and stays 48 x 48, since a picture is only ever reduced here.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QSize actual(pickedSize(size), pickedSize(size));
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        // The inner icon is given pixmaps for this mode and state only; Qt derives the others,
        // such as the disabled look, from them.
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int size : iconSizes)
                sizes.append(QSize(size, size));
        }
        return sizes;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // In device pixels already: the drawn icon is asked at a ratio of 1 so as not to scale again.
        return drawn(size).pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is in logical units: 20 x 20 on a screen of ratio 2 asks for 40 x 40
        // pixels, which picks the 48 pixel drawing. Whatever comes back is fitted to the whole
        // rectangle.
        const QSize pixels = rect.size() * painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, drawn(pixels).pixmap(pixels, 1.0, mode, state));
    }

private:
    // Compares areas, not sides: 40 x 20 is 800 pixels, so 24 (576) is too small and 32 (1024) is
    // picked. An empty size picks 16.
    static int pickedSize(const QSize &size)
    {
        // Widened before multiplying, so that a huge request cannot overflow an int.
        const qint64 asked = qint64(size.width()) * size.height();
        for (const int candidate : iconSizes) {
            if (qint64(candidate) * candidate >= asked)
                return candidate;
        }
        return iconSizes[std::size(iconSizes) - 1];
    }

    // Adds the picked size to the inner icon before returning it; otherwise that icon would answer
    // with another size it happens to hold.
    const QIcon &drawn(const QSize &size)
    {
        const int picked = pickedSize(size);
        if (!m_sizesDrawn.contains(picked)) {
            m_sizesDrawn.append(picked);
            // Drawn at the default ratio of 1, so the pixmap's size is exactly the picked one.
            m_drawn.addPixmap(lineDrawingPixmap(m_drawing.constData(), m_color, picked));
        }
        return m_drawn;
    }

    // A copy of the text, so the caller's string need not outlive the icon.
    QByteArray m_drawing;
    QColor m_color;
    QIcon m_drawn;
    // The sizes m_drawn holds; both must grow together, or a size would be added twice or never.
    QList<int> m_sizesDrawn;
};

} // namespace

// The QIcon takes ownership of the engine and deletes it with its last copy.
QIcon lineDrawingIcon(const char *drawing, const QColor &color)
{
    return QIcon(new LineDrawingIconEngine(drawing, color));
}

QPixmap kitPixmap(IconKind kind, const QColor &color, int size, qreal devicePixelRatio)
{
    return lineDrawingPixmap(drawing(kind), color, size, devicePixelRatio);
}

// Nothing is rendered here; the first request for a size does that.
QIcon kitIcon(IconKind kind, const QColor &color)
{
    return lineDrawingIcon(drawing(kind), color);
}

void showCustomerKind(QLabel *sign, bool business, const QColor &color)
{
    sign->setPixmap(kitPixmap(business ? IconKind::store : IconKind::people, color, 20));
    // A business customer reads "B2B Kunde" on the second line, any other just "Kunde".
    sign->setToolTip(QStringLiteral("Es ist ein\n") + (business ? QStringLiteral("B2B ") : QString()) +
                     QStringLiteral("Kunde ausgewählt"));
}
