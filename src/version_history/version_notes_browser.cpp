#include "version_history/version_notes_browser.h"

#include "core/utils/program_version.h"

bool shouldShowWhatsNew(const QString &rememberedVersion)
{
    return rememberedVersion != programVersion();
}

VersionNotesBrowser::VersionNotesBrowser(const QDateTime &openedAt)
    : m_currentShownVersion(programVersion())
    , m_lastPressedVersion(openedAt)
{
}

qsizetype VersionNotesBrowser::shownIndex() const
{
    const QList<Version> &table = versionInfos();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table[i].version == m_currentShownVersion)
            return i;
    }
    // The browser only ever shows versions of the table, and the running version is its last entry.
    return table.size() - 1;
}

const Version &VersionNotesBrowser::shownEntry() const
{
    return versionInfos()[shownIndex()];
}

bool VersionNotesBrowser::isFirstEntry() const
{
    return shownIndex() == 0;
}

bool VersionNotesBrowser::isLastEntry() const
{
    return shownIndex() == versionInfos().size() - 1;
}

QString VersionNotesBrowser::heading() const
{
    return QStringLiteral("Version: ") + m_currentShownVersion;
}

QString VersionNotesBrowser::question() const
{
    return QStringLiteral("Was ") + (isLastEntry() ? QStringLiteral("ist") : QStringLiteral("war")) +
           QStringLiteral(" neu?");
}

void VersionNotesBrowser::back()
{
    const qsizetype index = shownIndex();
    if (index > 0)
        m_currentShownVersion = versionInfos()[index - 1].version;
}

void VersionNotesBrowser::forward()
{
    const qsizetype index = shownIndex();
    if (index < versionInfos().size() - 1)
        m_currentShownVersion = versionInfos()[index + 1].version;
}

bool VersionNotesBrowser::tapHeading(const QDateTime &time)
{
    const qint64 wholeSeconds = m_lastPressedVersion.msecsTo(time) / 1000; // towards zero
    bool openGame = false;
    if (wholeSeconds >= 1) {
        m_taps = 1;
    } else {
        ++m_taps;
        openGame = m_taps >= 5;
    }
    m_lastPressedVersion = time;
    return openGame;
}
