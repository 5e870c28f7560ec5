/*
 * Recognises a picture by its first bytes and decodes it with the matching Qt reader. Both
 * loadPicture overloads go through imageFromBytes, which asks pictureFormat first and lets Qt
 * detect the format only when that gives null.
 */
#include "platform/picture_bytes.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QImageReader>

const char *pictureFormat(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "PNG";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "JPEG";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "GIF";
    // RIFF is a general container: bytes 4 to 7 hold a size and bytes 8 to 11 name the content.
    // The length is tested first because sliced(8, 4) needs 12 bytes.
    if (bytes.startsWith("RIFF") && bytes.size() >= 12 && QByteArrayView(bytes).sliced(8, 4) == "WEBP")
        return "WEBP";
    if (bytes.startsWith("BM") && bytes.size() >= 14)
        return "BMP";
    // An SVG may open with an XML declaration, a comment or a doctype before its <svg> element.
    const QByteArrayView head = QByteArrayView(bytes).first(qMin(bytes.size(), qsizetype(512))).trimmed();
    // An <svg further in than the first 512 bytes is not seen and falls to Qt's detection.
    if (head.startsWith("<svg") || ((head.startsWith("<?xml") || head.startsWith("<!")) && head.contains("<svg")))
        return "SVG";
    return nullptr;
}

QImage imageFromBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const char *format = pictureFormat(bytes);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    reader.setAutoDetectImageFormat(format == nullptr);
    return reader.read();
}

bool loadPicture(QImage &target, const QByteArray &bytes)
{
    target = imageFromBytes(bytes);
    return !target.isNull();
}

bool loadPicture(QPixmap &target, const QByteArray &bytes)
{
    target = QPixmap::fromImage(imageFromBytes(bytes));
    return !target.isNull();
}
