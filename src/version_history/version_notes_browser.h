#pragma once

#include <QDateTime>

#include "version_history/version.h"

// The what's-new overlay shows once per workstation and program version: whenever the version
// remembered on the workstation is not the running one, older or newer alike.
bool shouldShowWhatsNew(const QString &rememberedVersion);

// What the what's-new overlay shows and how it pages, without the drawing: it opens at the running
// version and steps through the release notes one entry at a time. Quick taps on its heading open
// the hidden game.
class VersionNotesBrowser {
public:
    explicit VersionNotesBrowser(const QDateTime &openedAt);

    QString currentShownVersion() const { return m_currentShownVersion; }
    const Version &shownEntry() const;
    bool isFirstEntry() const;
    bool isLastEntry() const;

    // "Version: 3.12.0" and "Was ist neu?" (or "Was war neu?" for any entry but the running one).
    QString heading() const;
    QString question() const;

    // Do nothing at the ends of the table.
    void back();
    void forward();

    // A tap on the heading at `time`. Answers true when the game is to be opened: on the fifth tap in a
    // row, each less than a whole second after the one before, and on every quick tap after that.
    bool tapHeading(const QDateTime &time);

private:
    qsizetype shownIndex() const;

    QString m_currentShownVersion;
    QDateTime m_lastPressedVersion;
    int m_taps = 0;
};
