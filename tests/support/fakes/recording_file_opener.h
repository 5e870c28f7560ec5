#pragma once

#include <QString>
#include <QStringList>

#include "core/utils/file_opener.h"

// The desktop as a test scripts it: records the files it is asked to open and to offer, and opens them
// unless `refuseOpening` is set, as a desktop without an application for a file's kind refuses.
class RecordingFileOpener : public FileOpener {
public:
    // Every file the program asked to open, refused ones included.
    QStringList opened;
    QStringList shared;
    bool refuseOpening = false;

    bool openFile(const QString &path) override
    {
        opened.append(path);
        return !refuseOpening;
    }
    void share(const QString &path) override { shared.append(path); }
};
