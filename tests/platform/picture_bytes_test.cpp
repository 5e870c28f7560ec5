#include <link.h>

#include <QSet>
#include <QTest>

#include "platform/picture_bytes.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace {

// Two pixels, (200, 40, 10) and (10, 40, 200).
const QByteArray twoPixelPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAD0lEQVR42mM4ocHFpXECAAbdAfXkOjAMAAAAAElFTkSuQmCC");

// Four by three pixels of one blue, compressed at quality 50.
const QByteArray smallJpeg = QByteArray::fromBase64(
    "/9j/4AAQSkZJRgABAQEAZABkAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1R"
    "V19iZ2hnPk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2Nj"
    "Y2NjY2NjY2NjY2NjY2P/wAARCAADAAQDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAA"
    "AgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6"
    "Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXG"
    "x8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREA"
    "AgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5"
    "OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPE"
    "xcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwCnRRRXvnjH/9k=");

// The image plugins the dynamic loader has mapped so far, by file name.
QSet<QByteArray> loadedImagePlugins()
{
    QSet<QByteArray> plugins;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QByteArray path(info->dlpi_name ? info->dlpi_name : "");
            if (path.contains("/imageformats/"))
                static_cast<QSet<QByteArray> *>(data)->insert(path.mid(path.lastIndexOf('/') + 1));
            return 0;
        },
        &plugins);
    return plugins;
}

} // namespace

class PictureBytesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesTheFormatTheBytesBeginWith_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << twoPixelPng << QByteArray("PNG");
        QTest::newRow("JPEG") << smallJpeg << QByteArray("JPEG");
        QTest::newRow("GIF 87a") << "GIF87a\x01\0"_ba << QByteArray("GIF");
        QTest::newRow("GIF 89a") << "GIF89a\x01\0"_ba << QByteArray("GIF");
        QTest::newRow("WebP") << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) << QByteArray("WEBP");
        QTest::newRow("BMP") << QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14) << QByteArray("BMP");
        QTest::newRow("SVG") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"_ba << QByteArray("SVG");
        QTest::newRow("SVG after an XML declaration")
            << "\n<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg viewBox=\"0 0 1 1\"/>"_ba << QByteArray("SVG");
        // Beginnings of none of them: left to the reader's own guess.
        QTest::newRow("nothing") << QByteArray() << QByteArray();
        QTest::newRow("a PNG cut short") << "\x89PNG"_ba << QByteArray();
        QTest::newRow("a RIFF sound") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << QByteArray();
        QTest::newRow("two letters BM") << "BM"_ba << QByteArray();
        QTest::newRow("an HTML page") << "<!DOCTYPE html><html><body>Fehler</body></html>"_ba << QByteArray();
        QTest::newRow("text") << "Hallo"_ba << QByteArray();
    }
    void namesTheFormatTheBytesBeginWith()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QCOMPARE(QByteArray(pictureFormat(bytes)), format);
    }

    // Read as the screens read the backend's pictures: decoded as before, a PNG by Qt's own reader
    // with no image plugin loaded, a JPEG with that one plugin alone.
    void readsThePictureWithTheReaderItsBytesName()
    {
        const QSet<QByteArray> before = loadedImagePlugins();
        const QImage png = imageFromBytes(twoPixelPng);
        QCOMPARE(png.size(), QSize(2, 1));
        QCOMPARE(png.pixel(0, 0), qRgb(200, 40, 10));
        QCOMPARE(png.pixel(1, 0), qRgb(10, 40, 200));
        QCOMPARE(loadedImagePlugins(), before);

        const QImage jpeg = imageFromBytes(smallJpeg);
        QCOMPARE(jpeg.size(), QSize(4, 3));
        QVERIFY(qAbs(qBlue(jpeg.pixel(3, 2)) - 220) < 16);
        QVERIFY((loadedImagePlugins() - before - QSet<QByteArray>{"libqjpeg.so"}).isEmpty());
    }

    void bytesOfNoPictureGiveNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("an error page") << "<!DOCTYPE html><html><body>Fehler</body></html>"_ba;
        QTest::newRow("a PNG cut in half") << twoPixelPng.first(twoPixelPng.size() / 2);
    }
    void bytesOfNoPictureGiveNone()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(imageFromBytes(bytes).isNull());
    }
};

MORVANTIS_GUILESS_TEST(PictureBytesTest)
#include "picture_bytes_test.moc"
