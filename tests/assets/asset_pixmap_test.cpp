#include <link.h>

#include <QDirIterator>
#include <QPixmapCache>
#include <QTest>

#include "assets/assets.h"
#include "support/test_main.h"

namespace {

int imageFormatPluginsLoaded()
{
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && QByteArray(info->dlpi_name).contains("/imageformats/"))
                ++*static_cast<int *>(data);
            return 0;
        },
        &count);
    return count;
}

} // namespace

class AssetPixmapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Asking every installed image plugin whether it knows a file loads all of them and their libraries:
    // tens of milliseconds on the UI thread for a picture of our own, whose format we know.
    void everyAssetLoadsWithoutAskingThePlugins()
    {
        QCOMPARE(imageFormatPluginsLoaded(), 0);
        int assets = 0;
        for (QDirIterator it(QStringLiteral(":/assets"), QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next().mid(2);
            if (it.fileInfo().isDir())
                continue;
            const QPixmap pixmap = assetPixmap(path);
            QVERIFY2(!pixmap.isNull(), qPrintable(path));
            QVERIFY(assetPixmap(path).cacheKey() == pixmap.cacheKey());
            ++assets;
        }
        QVERIFY(assets >= 9);
        QCOMPARE(imageFormatPluginsLoaded(), 0);
        QVERIFY(assetPixmap(QStringLiteral("assets/no_such_picture.png")).isNull());
    }

    // A picture read for one scaled drawing is the cached picture's pixels, and stays out of the cache:
    // the program's logo there would be 1.5 MB held for the whole session.
    void anAssetImageIsTheSamePictureKeptByNoCache()
    {
        const QString path = QStringLiteral("assets/logo.png");
        QPixmapCache::clear();
        const QImage image = assetImage(path);
        QCOMPARE(image.size(), QSize(1194, 320));
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(QStringLiteral(":/") + path, &cached));
        QCOMPARE(QPixmap::fromImage(image).toImage(), assetPixmap(path).toImage());
        QVERIFY(assetImage(QStringLiteral("assets/no_such_picture.png")).isNull());
    }
};

MORVANTIS_TEST(AssetPixmapTest)
#include "asset_pixmap_test.moc"
