/*
 * Hands local paths, made absolute first, to QDesktopServices as file URLs: the file itself to
 * open, its folder to share.
 */
#include "platform/desktop_file_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool DesktopFileOpener::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void DesktopFileOpener::share(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
