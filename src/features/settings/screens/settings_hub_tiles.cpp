#include "features/settings/screens/settings_hub_tiles.h"

#include <span>

#include <QStringView>

using namespace home;

namespace settings {

namespace {

// Line drawings on the kit's 24 x 24 grid, one per tile.
namespace hubDrawing {
const char *const television = R"(<rect x="3" y="5" width="18" height="12" rx="1.5"/><path d="M8 20.5h8M12 17v3.5"/>)";
const char *const personAdd =
    R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20c.5-3.5 3.2-5.5 6.5-5.5s6 2 6.5 5.5M18.5 8v6M15.5 11h6"/>)";
const char *const documentScanner =
    R"(<path d="M3.5 7.5v-4h4M16.5 3.5h4v4M20.5 16.5v4h-4M7.5 20.5h-4v-4M7 7.5h10v9H7zM9.5 10.5h5M9.5 13.5h3"/>)";
const char *const gesture = R"(<path d="M3.5 16c2-4 4-9 6-9s-1 9 1.5 9 3-5 4.5-5 .5 5 2 5 2-1.5 3-2.5"/>)";
const char *const tablet = R"(<rect x="3" y="5.5" width="18" height="13" rx="1.5"/><path d="M18 10.5v3"/>)";
const char *const settings =
    R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/>)";
const char *const location =
    R"(<path d="M12 21s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11z"/><circle cx="12" cy="10" r="2.3"/>)";
const char *const person = R"(<circle cx="12" cy="8" r="3.5"/><path d="M5 20c.5-3.8 3.3-6 7-6s6.5 2.2 7 6"/>)";
const char *const phonePortrait =
    R"(<rect x="7" y="2.5" width="10" height="19" rx="1.5"/><path d="M7 5.5h10M7 18.5h10"/>)";
const char *const backup =
    R"(<path d="M7 18.5a4.5 4.5 0 0 1-.6-9 6 6 0 0 1 11.4 1.3A3.9 3.9 0 0 1 17.5 18.5zM12 16v-5.5M9.5 13l2.5-2.5 2.5 2.5"/>)";
const char *const devices =
    R"(<rect x="2.5" y="5" width="13" height="10" rx="1"/><path d="M5 18h8M9 15v3"/><rect x="17" y="8.5" width="4.5" height="10" rx="1"/>)";
const char *const rule = R"(<path d="M3.5 7l2 2 3.5-3.5M3.5 15.5l2 2L9 14M12 7.5h8.5M12 16h8.5"/>)";
const char *const storage =
    R"(<rect x="3.5" y="4" width="17" height="5" rx="1"/><rect x="3.5" y="10" width="17" height="5" rx="1"/><rect x="3.5" y="16" width="17" height="4.5" rx="1"/><path d="M7 6.5h2M7 12.5h2M7 18.2h2"/>)";
const char *const inbox = R"(<path d="M4 4.5h16v15H4zM4 13.5h4.5a3.5 3.5 0 0 0 7 0H20"/>)";
const char *const brokenImage = R"(<path d="M4 4h16v7l-3-2-3 3-3-2-3 3-4-2zM4 15l4 2 3-3 3 2 3-3 3 2v5H4z"/>)";
const char *const error =
    R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5v5.5"/><circle cx="12" cy="16.3" r="0.6" fill="C"/>)";
const char *const smartphone = R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2"/><path d="M10.5 18.5h3"/>)";
const char *const percent = R"(<path d="M19 5L5 19"/><circle cx="7" cy="7" r="2.5"/><circle cx="17" cy="17" r="2.5"/>)";
const char *const pointOfSale =
    R"(<path d="M5.5 3.5h13v6h-13zM8 6.5h8M4 12.5h16l-1 8H5zM8.5 15.5h1M11.5 15.5h1M14.5 15.5h1"/>)";
const char *const connect =
    R"(<circle cx="6.5" cy="6.5" r="3"/><circle cx="17.5" cy="17.5" r="3"/><path d="M9.5 6.5h5a3 3 0 0 1 3 3v5M14.5 17.5h-5a3 3 0 0 1-3-3v-5"/>)";
const char *const smartToy =
    R"(<rect x="4.5" y="7.5" width="15" height="11" rx="3"/><circle cx="9.5" cy="12.5" r="1.3" fill="C"/><circle cx="14.5" cy="12.5" r="1.3" fill="C"/><path d="M12 7.5V4M2.5 12v3M21.5 12v3M9.5 16h5"/>)";
const char *const support =
    R"(<circle cx="12" cy="12" r="8.5"/><circle cx="12" cy="12" r="3.5"/><path d="M6 6l3.5 3.5M18 6l-3.5 3.5M6 18l3.5-3.5M18 18l-3.5-3.5"/>)";
} // namespace hubDrawing

// When the hub offers a tile.
enum class Offered { always, toAdmins, withStoragePlaces, onDesktop };

// A tile that pushes a screen of its own keeps the home screen on the hub.
constexpr HomeStatus ownScreen = HomeStatus::settings;

// One line of a hub's tile table.
struct HubTileRow {
    QStringView title;
    QStringView description;
    const char *drawing;
    HomeStatus page;
    Offered offered = Offered::always;
};

QList<SettingsHubTile> offeredTiles(std::span<const HubTileRow> rows, const SettingsHubFacts &facts)
{
    QList<SettingsHubTile> tiles;
    for (const HubTileRow &row : rows) {
        const bool offered = row.offered == Offered::always || (row.offered == Offered::toAdmins && facts.admin) ||
                             (row.offered == Offered::withStoragePlaces && facts.useStoragePlaces) ||
                             (row.offered == Offered::onDesktop && !facts.mobileMode);
        if (offered)
            tiles << SettingsHubTile{row.title.toString(), row.description.toString(), row.drawing, row.page,
                                     row.page == ownScreen};
    }
    return tiles;
}

// The hub's tables, in its order.
const HubTileRow featureRows[] = {
    {u"TV-Modus",
     u"Es werden alle Angebote in einem Karussell angezeigt, und jedes Mal, wenn ein neuer Auftrag angelegt wird, "
     u"eine Animation abgespielt.",
     hubDrawing::television, ownScreen},
    {u"Kiosk Mode (nur Kunde)", u"Hier kann sich der Kunde selbst anlegen (In mehreren Sprachen verfügbar).",
     hubDrawing::personAdd, ownScreen},
    {u"Kiosk Mode (mit Auftrag)", u"Hier kann sich der Kunde inkl. Auftrag selbst anlegen (Nur in Deutsch verfügbar).",
     hubDrawing::documentScanner, ownScreen},
    {u"Unterschriftenpad",
     u"Hier kann das Unterschriftenpad aufgerufen werden, und das aktuelle Gerät so als Unterschriftenpad verwendet "
     u"werden.",
     hubDrawing::gesture, ownScreen},
    {u"Stempel-Terminal",
     u"Ein Tablet an der Wand, an dem sich Mitarbeiter per PIN ein- und ausstempeln. Zeigt, wer gerade da ist.",
     hubDrawing::tablet, ownScreen, Offered::toAdmins},
};

const HubTileRow settingsRows[] = {
    {u"Allgemeine Einstellungen", u"Hier können ladenspezifische Einstellungen vorgenommen werden.",
     hubDrawing::settings, HomeStatus::general},
    {u"Filialen",
     u"Hier können Filialen erstellt und verwaltet werden. Filialen teilen sich unter anderem die Auftrags- bzw. "
     u"Kundennummern.",
     hubDrawing::location, HomeStatus::branches},
    {u"Mitarbeiter", u"Hier können Mitarbeiter angelegt und verwaltet werden.", hubDrawing::person, HomeStatus::workers,
     Offered::toAdmins},
    {u"Lokale Einstellungen",
     u"Hier kann eingestellt werden, welches Gerät das aktuelle Gerät als Unterschriftenpad nutzt und zwischen Dark- "
     u"und Lightmode gewechselt werden.",
     hubDrawing::phonePortrait, HomeStatus::localSettings},
    {u"Backups",
     u"Hier können Backups erstellt werden und auch Backups wieder geladen werden. Wählen Sie aus welche Daten "
     u"gesichert werden sollen.",
     hubDrawing::backup, HomeStatus::backups, Offered::toAdmins},
    {u"Gerätedatenbank",
     u"Hier können Gerätemodelle angelegt und verwaltet werden, welche bei der Auftragsgenerierung ausgewählt werden "
     u"können.",
     hubDrawing::devices, HomeStatus::devices},
    {u"Statusverwaltung",
     u"Hier können Reparaturstatus angelegt und verwaltet werden, welche bei der Auftragsgenerierung ausgewählt "
     u"werden können.",
     hubDrawing::rule, HomeStatus::status},
    {u"Lagerfachverwaltung",
     u"Hier können Lagerfächer angelegt und verwaltet werden, welche bei der Auftragsgenerierung ausgewählt werden "
     u"können.",
     hubDrawing::storage, HomeStatus::storagePlaces, Offered::withStoragePlaces},
    {u"Auftragsabwicklung",
     u"Hier können Auftragsabwicklungsarten angelegt und verwaltet werden, welche bei der Auftragsgenerierung "
     u"ausgewählt werden können.",
     hubDrawing::inbox, HomeStatus::processes},
    {u"Zustandsdatenbank",
     u"Hier können mögliche Zustände angelegt und verwaltet werden, welche bei der Auftragsgenerierung ausgewählt "
     u"werden können.",
     hubDrawing::brokenImage, HomeStatus::conditions},
    {u"Fehlerdatenbank",
     u"Hier können mögliche Fehler angelegt und verwaltet werden, welche bei der Auftragsgenerierung ausgewählt "
     u"werden können.",
     hubDrawing::error, HomeStatus::errors},
    {u"Leihgeräte",
     u"Hier können Leihgeräte angelegt und verwaltet werden, welche bei der Auftragsgenerierung ausgewählt werden "
     u"können.",
     hubDrawing::smartphone, HomeStatus::loaners},
    {u"Angebote",
     u"Hier können Angebote angelegt und verwaltet werden, welche auf dem Unterschriftenpad angezeigt werden können.",
     hubDrawing::percent, HomeStatus::offers, Offered::onDesktop},
    {u"Kassen", u"Hier können neue Clients (POS Positionen) für eine bestehende TSE registriert werden.",
     hubDrawing::pointOfSale, HomeStatus::cashRegisterClients},
    {u"Partneranbindungen", u"Hier können Anbindungen zu Partnern wie Lexware Office verwaltet werden.",
     hubDrawing::connect, ownScreen, Offered::toAdmins},
    {u"KI-Assistenten", u"Claude, ChatGPT & Co. mit Morvantis verbinden und verbundene KI-Assistenten verwalten.",
     hubDrawing::smartToy, ownScreen},
    {u"Support", u"Hier können Sie Fehler in der Software melden oder Featurewünsche einsenden.", hubDrawing::support,
     HomeStatus::support},
};

} // namespace

QList<SettingsHubTile> featureTiles(const SettingsHubFacts &facts)
{
    return offeredTiles(featureRows, facts);
}

QList<SettingsHubTile> tileDataTemplate(const SettingsHubFacts &facts)
{
    return offeredTiles(settingsRows, facts);
}

} // namespace settings
