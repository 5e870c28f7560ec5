#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include "platform/logo_compression.h"
#include "support/test_main.h"

namespace {

QByteArray logoTestEncode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Noise does not compress, so a few hundred pixels a side already make megabytes.
QImage logoTestNoise(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 value = random.generate();
            line[x] = alpha ? value : (value | 0xff000000u);
        }
    }
    return image;
}

QString logoTestFailure(const QByteArray &input)
{
    try {
        compressImageIfNeeded(input);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class LogoCompressionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLogoAtTheLimitIsTakenAsItIs()
    {
        const QByteArray atLimit(logoByteLimit, 'x');
        QCOMPARE(compressImageIfNeeded(atLimit), atLimit);
    }

    // One byte over the limit: decoded and written again as JPEG at quality 90, whatever it was.
    void oneByteMoreIsEncodedAgainAsJpegAtNinety()
    {
        QImage gradient(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < gradient.height(); ++y)
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixel(x, y, qRgb(x % 256, y % 256, 128));
        QByteArray png = logoTestEncode(gradient, "PNG");
        png.append(QByteArray(logoByteLimit + 1 - png.size(), '\0')); // trailing bytes after the image
        QCOMPARE(png.size(), logoByteLimit + 1);

        const QByteArray result = compressImageIfNeeded(png);
        QVERIFY(result.startsWith("\xFF\xD8"));
        QImage decoded;
        QVERIFY(decoded.loadFromData(png));
        QCOMPARE(result, logoTestEncode(decoded.convertToFormat(QImage::Format_RGB32), "JPEG", 90));
    }

    void aTransparentLogoStaysPngWhileItShrinks()
    {
        const QByteArray png = logoTestEncode(logoTestNoise(1000, 800, true), "PNG");
        QVERIFY(png.size() > logoByteLimit);
        const QByteArray result = compressImageIfNeeded(png);
        QVERIFY(result.size() <= logoByteLimit);
        QVERIFY(result.startsWith("\x89PNG"));
        QImage shrunk;
        QVERIFY(shrunk.loadFromData(result));
        QVERIFY(shrunk.hasAlphaChannel());
        QVERIFY(shrunk.width() < 1000 && shrunk.width() >= 64);
        // The sides keep their proportion.
        QVERIFY(qAbs(double(shrunk.width()) / shrunk.height() - 1.25) < 0.02);
    }

    void bytesThatAreNoPictureAreRefused()
    {
        QCOMPARE(logoTestFailure(QByteArray(logoByteLimit + 10, 'x')),
                 QStringLiteral("Das Logo konnte nicht verarbeitet werden."));
    }

    void areaAveragingTakesTheMeanOfEveryCoveredPixel()
    {
        QImage checker(4, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255));
        const QImage half = areaAverageResize(checker, QSize(2, 2));
        QCOMPARE(half.size(), QSize(2, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                QCOMPARE(qRed(half.pixel(x, y)), 128);

        // A fully transparent pixel lends no colour to its neighbour.
        QImage edge(2, 1, QImage::Format_ARGB32);
        edge.setPixel(0, 0, qRgba(255, 0, 0, 255));
        edge.setPixel(1, 0, qRgba(0, 0, 255, 0));
        const QImage one = areaAverageResize(edge, QSize(1, 1));
        QCOMPARE(qAlpha(one.pixel(0, 0)), 128);
        QCOMPARE(qRed(one.pixel(0, 0)), 255);
        QCOMPARE(qBlue(one.pixel(0, 0)), 0);
    }
};

MORVANTIS_TEST(LogoCompressionTest)
#include "logo_compression_test.moc"
