// Device pictures and brand logos of the demo catalogue: small PNG files drawn here, so that the
// pictures show without a network. "/catalogue-pictures/<name>.png" answers for any name; the colour
// follows from the name.

#include <QtEndian>

#include "support/test_backend.h"

namespace {

quint32 cataloguePictureCrc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void cataloguePictureChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(cataloguePictureCrc(body), crc.data());
    png += length + body + crc;
}

// A 64 x 64 picture: a disc in the name's colour on white with a lighter ring.
QByteArray cataloguePicturePng(const QString &name)
{
    const quint32 hash = cataloguePictureCrc(name.toUtf8());
    const int red = 40 + int(hash & 0x9f), green = 40 + int((hash >> 8) & 0x9f), blue = 40 + int((hash >> 16) & 0x9f);
    constexpr int side = 64;
    QByteArray raw;
    raw.reserve((side * 3 + 1) * side);
    for (int y = 0; y < side; ++y) {
        raw += '\0';
        for (int x = 0; x < side; ++x) {
            const int dx = x - side / 2, dy = y - side / 2;
            const int distance = dx * dx + dy * dy;
            const bool disc = distance < 26 * 26, ring = distance < 30 * 30;
            raw += char(disc ? red : ring ? (red + 255) / 2 : 255);
            raw += char(disc ? green : ring ? (green + 255) / 2 : 255);
            raw += char(disc ? blue : ring ? (blue + 255) / 2 : 255);
        }
    }
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    cataloguePictureChunk(png, "IHDR", header);
    cataloguePictureChunk(png, "IDAT", qCompress(raw).mid(4)); // qCompress puts the length before the zlib stream
    cataloguePictureChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(catalogue_pictures, [](TestBackend &backend) {
    backend.route("GET", QStringLiteral("/catalogue-pictures/:name"),
                  [](const BackendRequest &request) {
                      return BackendResponse::raw(
                          200, cataloguePicturePng(request.params.value(QStringLiteral("name"))), "image/png");
                  },
                  {.requiresAuth = false});
})
