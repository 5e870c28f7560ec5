#pragma once

#include <QList>
#include <QString>

#include "features/home/blocs/home_status.h"

class QWidget;
struct HomeServices;

// A settings page or station that the program already builds, as the settings page offers it until
// the settings hub is built. Its button does what the hub's tile will do: it switches the home screen
// to `page` and then, when `push` is given, pushes that page above the home screen.
struct SettingsPageEntry {
    // The hub tile's German title; the button's text.
    QString title;
    // A pushed page keeps the home screen on `settings`, so that closing it shows the list again.
    HomeStatus page = HomeStatus::settings;
    // Whether the signed-in user is offered the entry, as the hub decides for its tile; none: always.
    bool (*shown)(const HomeServices &services) = nullptr;
    // The page pushed above the home screen (stations, partner connections), built when pressed.
    QWidget *(*push)(const HomeServices &services) = nullptr;
};

// The hub's rule for its administration tiles (backups, workers, partner connections).
bool shownToAdmins(const HomeServices &services);
// The hub's rule for the storage places tile: only while the shop uses storage places.
bool shownWithStoragePlaces(const HomeServices &services);

// The settings page while the hub is not built: its title and one plain button per entry that the
// signed-in user is offered, in the list's order.
QWidget *buildSettingsPlaceholderPage(const HomeServices &services, const QList<SettingsPageEntry> &entries);

// The object name of an entry's button, made from its title: "backupsButton" for "Backups",
// "kioskModeNurKundeButton" for "Kiosk Mode (nur Kunde)".
QString settingsEntryButtonName(const QString &title);
