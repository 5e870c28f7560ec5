#pragma once

#include <optional>

#include <QList>
#include <QString>

// A glyph of the standard icon set by its name ("bug_report", "lock", ...) and the colour it is drawn
// in, 0xAARRGGBB. The overlay draws it 30 pixels high.
struct NoteIcon {
    QString glyph;
    quint32 color = 0xff000000u;

    bool operator==(const NoteIcon &) const = default;
};

// One note of a release.
struct VersionInfo {
    QString title;
    QString text;
    NoteIcon icon;
    // The icon wears a star badge.
    bool premium = false;

    bool operator==(const VersionInfo &) const = default;
};

// One released version with its notes in display order.
struct Version {
    QString version;
    QList<VersionInfo> infos;
    // A warning shown above the notes.
    std::optional<QString> specialMessage;

    bool operator==(const Version &) const = default;
};

// Every released version, oldest first; the last entry is the running program version. Built once on
// first use and never changed.
const QList<Version> &versionInfos();
