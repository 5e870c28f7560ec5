#pragma once

#include "core/utils/file_opener.h"

// Opens files with the desktop's default application. The desktop has no share sheet; offering a
// file shows the folder that holds it, where the user can pick it up.
class DesktopFileOpener : public FileOpener {
public:
    bool openFile(const QString &path) override;
    void share(const QString &path) override;
};
