/*
 * Turns an icon kind into a pixmap or an icon by looking up its SVG fragment and handing it to the
 * kit's line drawing functions. Both public functions use the same lookup, so a drawing changed
 * there changes in both forms.
 */
#include "media_components/media_icons.h"

#include "components/icons.h"

namespace {

// 24 x 24 drawings: strokes in the colour, "C" fills where a shape is solid, "W" for cut-outs.
const char *drawing(MediaIcon kind)
{
    // There is no default case, so a compiler that checks enumerations can report a kind added
    // without a drawing.
    switch (kind) {
    case MediaIcon::folder:
        return R"(<path d="M3.5 6.5a1.5 1.5 0 0 1 1.5-1.5h4.5l2 2.5H19a1.5 1.5 0 0 1 1.5 1.5v8.5A1.5 1.5 0 0 1 19 19H5a1.5 1.5 0 0 1-1.5-1.5z"/>)";
    case MediaIcon::camera:
        return R"(<path d="M4 8.5A1.5 1.5 0 0 1 5.5 7h2.5l1.5-2h5l1.5 2h2.5A1.5 1.5 0 0 1 20 8.5v9a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 17.5z"/><circle cx="12" cy="13" r="3.5"/>)";
    case MediaIcon::pdf:
        // The filled sheet has to come first: SVG paints in document order, and the "W" strokes of
        // the fold and letters would vanish beneath it.
        return R"(<path d="M6 3.5h8.5L19 8v12.5H6z" fill="C"/><path d="M14.5 3.5V8H19" stroke="W"/><path d="M8.5 16.5v-4h1.3a1.2 1.2 0 0 1 0 2.4H8.5M12.3 16.5v-4h.9a2 2 0 0 1 0 4zM16 16.5v-4h1.8M16 14.5h1.4" stroke="W" stroke-width="1.1"/>)";
    case MediaIcon::image:
        return R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><circle cx="9" cy="9.5" r="1.6"/><path d="M4 17.5l5-5 3.5 3.5 2.5-2.5 5 5"/>)";
    case MediaIcon::send:
        return R"(<path d="M4 12L20 4.5 16.5 20l-4.5-6.5zM12 13.5L20 4.5"/>)";
    case MediaIcon::arrowForward:
        return R"(<path d="M5 12h14M13 6l6 6-6 6"/>)";
    case MediaIcon::photoLibrary:
        return R"(<rect x="7" y="3.5" width="13.5" height="13.5" rx="1.5"/><path d="M3.5 7v12a1.5 1.5 0 0 0 1.5 1.5h12M8 15l3.5-3.5 2.5 2.5 2-2 3.5 3.5"/>)";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

} // namespace

QPixmap mediaPixmap(MediaIcon kind, const QColor &color, int size, qreal devicePixelRatio)
{
    return lineDrawingPixmap(drawing(kind), color, size, devicePixelRatio);
}

QIcon mediaIcon(MediaIcon kind, const QColor &color)
{
    return lineDrawingIcon(drawing(kind), color);
}
