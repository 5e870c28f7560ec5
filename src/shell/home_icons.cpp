#include "shell/home_icons.h"

#include <QHash>

#include "components/icons.h"

namespace home {

namespace {

// 24 x 24 drawings: strokes in the icon colour, "C" fills solid parts in it, "W" draws in white.
const char *drawing(HomeIcon icon)
{
    switch (icon) {
    case HomeIcon::dashboard:
        return R"(<rect x="3.5" y="3.5" width="7" height="9" rx="1.2"/><rect x="13.5" y="3.5" width="7" height="5" rx="1.2"/><rect x="13.5" y="11.5" width="7" height="9" rx="1.2"/><rect x="3.5" y="15.5" width="7" height="5" rx="1.2"/>)";
    case HomeIcon::calendarMonth:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4"/><circle cx="8" cy="14" r="0.7" fill="C"/><circle cx="12" cy="14" r="0.7" fill="C"/><circle cx="16" cy="14" r="0.7" fill="C"/><circle cx="8" cy="17.5" r="0.7" fill="C"/><circle cx="12" cy="17.5" r="0.7" fill="C"/>)";
    case HomeIcon::person:
        return R"(<circle cx="12" cy="8" r="3.8"/><path d="M4.5 20.5c.6-4 3.6-6.5 7.5-6.5s6.9 2.5 7.5 6.5"/>)";
    case HomeIcon::fileCopy:
        return R"(<path d="M8 7.5V4.5A1 1 0 0 1 9 3.5h7l4 4v10a1 1 0 0 1-1 1h-3M16 3.5v4h4"/><rect x="4" y="7.5" width="11" height="13" rx="1"/><path d="M7 12h5M7 15.5h5"/>)";
    case HomeIcon::eventAvailable:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4M8.5 15l2.5 2.5 4.5-4.5"/>)";
    case HomeIcon::shoppingBag:
        return R"(<path d="M5 7.5h14l-1 13H6zM9 10V6.5a3 3 0 0 1 6 0V10"/>)";
    case HomeIcon::pointOfSale:
        return R"(<rect x="5" y="3.5" width="14" height="6" rx="1"/><path d="M8 6.5h8M6.5 9.5 5 14.5h14l-1.5-5M4 14.5h16v6H4zM9 17.5h6"/>)";
    case HomeIcon::receipt:
        return R"(<path d="M6 3.5h12v17l-2-1.4-2 1.4-2-1.4-2 1.4-2-1.4-2 1.4zM9 8h6M9 12h6M9 16h3"/>)";
    case HomeIcon::dataset:
        return R"(<rect x="3.5" y="3.5" width="17" height="17" rx="2"/><rect x="7" y="7" width="4" height="4" fill="C"/><rect x="13" y="7" width="4" height="4" fill="C"/><rect x="7" y="13" width="4" height="4" fill="C"/><rect x="13" y="13" width="4" height="4" fill="C"/>)";
    case HomeIcon::repeat:
        return R"(<path d="M17 2.5l3 3-3 3M4 11V9.5a4 4 0 0 1 4-4h12M7 21.5l-3-3 3-3M20 13v1.5a4 4 0 0 1-4 4H4"/>)";
    case HomeIcon::settings:
        return R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/>)";
    case HomeIcon::qrCode:
        return R"(<rect x="3.5" y="3.5" width="7" height="7" rx="1"/><rect x="13.5" y="3.5" width="7" height="7" rx="1"/><rect x="3.5" y="13.5" width="7" height="7" rx="1"/><rect x="6" y="6" width="2" height="2" fill="C"/><rect x="16" y="6" width="2" height="2" fill="C"/><rect x="6" y="16" width="2" height="2" fill="C"/><path d="M13.5 13.5h3v3M20.5 13.5v0M13.5 20.5h3M19.5 17v3.5h1"/>)";
    case HomeIcon::code:
        return R"(<path d="M8.5 7l-5 5 5 5M15.5 7l5 5-5 5"/>)";
    case HomeIcon::notifications:
        return R"(<path d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 2h-15zM10 20.5a2 2 0 0 0 4 0"/>)";
    case HomeIcon::expandMore:
        return R"(<path d="M6 9.5l6 6 6-6"/>)";
    case HomeIcon::logout:
        return R"(<path d="M10 4.5H5.5a1 1 0 0 0-1 1v13a1 1 0 0 0 1 1H10M15.5 8l4 4-4 4M19.5 12H9.5"/>)";
    case HomeIcon::error:
        return R"(<circle cx="12" cy="12" r="9" fill="C"/><path d="M12 7v6.5" stroke="W" stroke-width="2.2"/><circle cx="12" cy="16.8" r="1.2" fill="W"/>)";
    case HomeIcon::warning:
        return R"(<path d="M12 3L22 20.5H2z" fill="C"/><path d="M12 9.5v5" stroke="W" stroke-width="2"/><circle cx="12" cy="17.5" r="1.1" fill="W"/>)";
    case HomeIcon::arrowBack:
        return R"(<path d="M19 12H5M11 18l-6-6 6-6"/>)";
    case HomeIcon::arrowForward:
        return R"(<path d="M5 12h14M13 6l6 6-6 6"/>)";
    case HomeIcon::chevronLeft:
        return R"(<path d="M15 18l-6-6 6-6"/>)";
    case HomeIcon::chevronRight:
        return R"(<path d="M9 18l6-6-6-6"/>)";
    case HomeIcon::close:
        return R"(<path d="M18 6L6 18M6 6l12 12"/>)";
    case HomeIcon::menu:
        return R"(<path d="M4 7h16M4 12h16M4 17h16"/>)";
    case HomeIcon::star:
        return R"(<path d="M12 3.5l2.6 5.3 5.9.9-4.3 4.1 1 5.8L12 16.9l-5.2 2.7 1-5.8-4.3-4.1 5.9-.9z" fill="C"/>)";
    case HomeIcon::lock:
        return R"(<rect x="5" y="10.5" width="14" height="10" rx="1.5"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/><circle cx="12" cy="15.5" r="1.2" fill="C"/>)";
    case HomeIcon::newspaper:
        return R"(<path d="M4 5.5h13v13a2 2 0 0 0 2 2H6a2 2 0 0 1-2-2zM17 9.5h3v9a2 2 0 0 1-4 0M7 9h7M7 12.5h7M7 16h4"/>)";
    case HomeIcon::bug:
        return R"(<rect x="7.5" y="8" width="9" height="12" rx="4.5"/><path d="M9.5 8a2.5 2.5 0 0 1 5 0M12 11v9M3.5 13h4M16.5 13h4M4.5 8.5l3 2M19.5 8.5l-3 2M4.5 19l3-2M19.5 19l-3-2"/>)";
    case HomeIcon::palette:
        return R"(<path d="M12 3.5a8.5 8.5 0 0 0 0 17c1.2 0 1.8-.8 1.8-1.7 0-1.3-1.1-1.6-1.1-2.8 0-1 .8-1.8 1.8-1.8h2.2a3.8 3.8 0 0 0 3.8-3.8c0-3.8-3.8-6.9-8.5-6.9z"/><circle cx="7.5" cy="11" r="1.1" fill="C"/><circle cx="10" cy="7.3" r="1.1" fill="C"/><circle cx="14.5" cy="7.3" r="1.1" fill="C"/>)";
    case HomeIcon::print:
        return R"(<path d="M7 8V3.5h10V8M7 17H5a1.5 1.5 0 0 1-1.5-1.5v-6A1.5 1.5 0 0 1 5 8h14a1.5 1.5 0 0 1 1.5 1.5v6A1.5 1.5 0 0 1 19 17h-2M7 13.5h10v7H7z"/>)";
    case HomeIcon::people:
        return R"(<circle cx="9" cy="8" r="3.2"/><path d="M3 19.5c.5-3.2 3-5 6-5s5.5 1.8 6 5M15.5 4.9a3.2 3.2 0 0 1 0 6.2M17 14.6c2.2.5 3.6 2.2 4 4.9"/>)";
    case HomeIcon::email:
        return R"(<rect x="3" y="5.5" width="18" height="13" rx="1.5"/><path d="M3.5 6.5l8.5 6.5 8.5-6.5"/>)";
    case HomeIcon::search:
        return R"(<circle cx="11" cy="11" r="6.5"/><path d="M20 20l-4.2-4.2"/>)";
    case HomeIcon::image:
        return R"(<rect x="3.5" y="4.5" width="17" height="15" rx="1.5"/><circle cx="9" cy="9.5" r="1.7"/><path d="M4 17.5l5-5 3.5 3.5 2.5-2.5 5 4.5"/>)";
    case HomeIcon::history:
        return R"(<path d="M3.5 12a8.5 8.5 0 1 0 2.5-6M3.5 3.5V8H8M12 8v4.5l3 2"/>)";
    case HomeIcon::cloud:
        return R"(<path d="M7 18.5a4.5 4.5 0 0 1-.6-9 6 6 0 0 1 11.5 1.7A3.7 3.7 0 0 1 17.5 18.5z"/>)";
    case HomeIcon::phone:
        return R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2"/><path d="M10.5 18.5h3"/>)";
    case HomeIcon::euro:
        return R"(<path d="M17.5 6.5A7 7 0 1 0 17.5 17.5M4 10h9M4 14h9"/>)";
    case HomeIcon::check:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M8 12.3l2.8 2.8L16.3 9.5"/>)";
    case HomeIcon::sparkle:
        return R"(<path d="M12 3l1.8 5.2L19 10l-5.2 1.8L12 17l-1.8-5.2L5 10l5.2-1.8zM18.5 15.5l.8 2.2 2.2.8-2.2.8-.8 2.2-.8-2.2-2.2-.8 2.2-.8z"/>)";
    }
    return "";
}

} // namespace

QPixmap homeIconPixmap(HomeIcon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    return lineDrawingPixmap(drawing(icon), color, size, devicePixelRatio);
}

HomeIcon noteGlyphIcon(const QString &glyph)
{
    static const QHash<QString, HomeIcon> icons{
        {QStringLiteral("lock"), HomeIcon::lock},
        {QStringLiteral("verified_user"), HomeIcon::lock},
        {QStringLiteral("newspaper"), HomeIcon::newspaper},
        {QStringLiteral("notes"), HomeIcon::newspaper},
        {QStringLiteral("description"), HomeIcon::newspaper},
        {QStringLiteral("bug_report"), HomeIcon::bug},
        {QStringLiteral("palette"), HomeIcon::palette},
        {QStringLiteral("print"), HomeIcon::print},
        {QStringLiteral("people"), HomeIcon::people},
        {QStringLiteral("person"), HomeIcon::person},
        {QStringLiteral("person_add"), HomeIcon::person},
        {QStringLiteral("support_agent"), HomeIcon::person},
        {QStringLiteral("email"), HomeIcon::email},
        {QStringLiteral("mark_email_read"), HomeIcon::email},
        {QStringLiteral("search"), HomeIcon::search},
        {QStringLiteral("preview"), HomeIcon::search},
        {QStringLiteral("image"), HomeIcon::image},
        {QStringLiteral("photo_camera"), HomeIcon::image},
        {QStringLiteral("history"), HomeIcon::history},
        {QStringLiteral("timer"), HomeIcon::history},
        {QStringLiteral("backup"), HomeIcon::cloud},
        {QStringLiteral("sync"), HomeIcon::repeat},
        {QStringLiteral("sync_alt"), HomeIcon::repeat},
        {QStringLiteral("published_with_changes"), HomeIcon::repeat},
        {QStringLiteral("phone_android"), HomeIcon::phone},
        {QStringLiteral("devices_other"), HomeIcon::phone},
        {QStringLiteral("payments"), HomeIcon::euro},
        {QStringLiteral("savings"), HomeIcon::euro},
        {QStringLiteral("price_check"), HomeIcon::euro},
        {QStringLiteral("sell"), HomeIcon::euro},
        {QStringLiteral("task_alt"), HomeIcon::check},
        {QStringLiteral("thumb_up"), HomeIcon::check},
        {QStringLiteral("receipt"), HomeIcon::receipt},
        {QStringLiteral("receipt_long"), HomeIcon::receipt},
        {QStringLiteral("request_quote"), HomeIcon::receipt},
        {QStringLiteral("point_of_sale"), HomeIcon::pointOfSale},
        {QStringLiteral("shopping_bag"), HomeIcon::shoppingBag},
        {QStringLiteral("shopping_cart"), HomeIcon::shoppingBag},
        {QStringLiteral("event_available"), HomeIcon::eventAvailable},
        {QStringLiteral("calendar_month"), HomeIcon::calendarMonth},
        {QStringLiteral("view_week"), HomeIcon::calendarMonth},
        {QStringLiteral("settings"), HomeIcon::settings},
        {QStringLiteral("qr_code"), HomeIcon::qrCode},
        {QStringLiteral("qr_code_scanner"), HomeIcon::qrCode},
        {QStringLiteral("notifications"), HomeIcon::notifications},
        {QStringLiteral("shelves"), HomeIcon::dataset},
        {QStringLiteral("warehouse"), HomeIcon::dataset},
        {QStringLiteral("menu"), HomeIcon::menu},
        {QStringLiteral("login"), HomeIcon::logout},
        {QStringLiteral("undo"), HomeIcon::arrowBack},
        {QStringLiteral("swap_horiz"), HomeIcon::arrowForward},
        {QStringLiteral("picture_as_pdf"), HomeIcon::fileCopy},
        {QStringLiteral("upload_file"), HomeIcon::fileCopy},
        {QStringLiteral("file_download"), HomeIcon::fileCopy},
        {QStringLiteral("dashboard"), HomeIcon::dashboard},
        {QStringLiteral("code"), HomeIcon::code},
    };
    return icons.value(glyph, HomeIcon::sparkle);
}

} // namespace home
