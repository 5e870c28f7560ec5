#include "assets/assets.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>

QImage assetImage(const QString &path)
{
    // The format is the file's suffix, and the reader takes it at its word: left to guess, Qt's reader
    // loads every image format plugin installed, and the libraries behind them, to ask each whether it
    // knows the file before it tries its own PNG reader. The first picture shown (the splash screen's
    // logo after signing in) held the UI thread for some 50 ms doing that.
    QImageReader reader(QStringLiteral(":/") + path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap assetPixmap(const QString &path)
{
    const QString resource = QStringLiteral(":/") + path;
    QPixmap pixmap;
    if (QPixmapCache::find(resource, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(assetImage(path));
    if (!pixmap.isNull())
        QPixmapCache::insert(resource, pixmap);
    return pixmap;
}
