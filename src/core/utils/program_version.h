#pragma once

#include <QString>

// The running program's version: the last release-notes entry, the value remembered as the last
// version seen on a workstation, and the version sent with support requests.
inline QString programVersion()
{
    return QStringLiteral("3.12.0");
}

inline int programBuildNumber()
{
    return 20261001;
}

// How `version` relates to the running program: 1 newer, -1 older, 0 equal. "3.12.0.1" is newer,
// "3.12" older than "3.12.0". A version whose pieces are not all whole numbers cannot be ordered and
// answers 0, so an unreadable version from the backend never announces an update.
int compareVersions(const QString &version);
