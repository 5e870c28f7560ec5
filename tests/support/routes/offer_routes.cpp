// Offers as the backend stores them: a saved offer carries the address of its background picture,
// uploaded pictures from the upload store and the demo shop's from a picture route of their own.

#include <algorithm>

#include "support/test_backend.h"

namespace {

// Gives saved offers the address of their background picture and serves a drawn picture for names
// that were never uploaded. Creating and editing share one path: the body must be an object,
// completeOfferPicture adds the address, then the backend stores the offer. The address depends on
// the upload store at that moment, so a picture has to be uploaded before its offer is saved.
std::string offerPictureAddress(TestBackend &backend, const QString &name)
{
    if (backend.uploadedFiles().contains(name))
        return QString(backend.origin() + QStringLiteral("/uploads/") + name).toStdString();
    return QString(backend.baseUrl() + QStringLiteral("/offer-pictures/") + name).toStdString();
}

void completeOfferPicture(TestBackend &backend, Json &offer)
{
    const bool named = offer.contains("background_image") && offer["background_image"].is_string() &&
                       !offer["background_image"].get<std::string>().empty();
    // Written in each case, null without a name, so it replaces any address the client sent.
    offer["background_image_url"] =
        named ? Json(offerPictureAddress(backend, QString::fromStdString(offer["background_image"].get<std::string>())))
              : Json(nullptr);
}

void appendOfferPictureBytes(QByteArray &bytes, quint32 value, int size)
{
    // Lowest byte first, as the bitmap format wants it: 480 in four bytes is E0 01 00 00.
    for (int index = 0; index < size; ++index)
        bytes.append(char((value >> (8 * index)) & 0xff));
}

// A small picture of a workbench lamp over a phone, as an uncompressed bitmap: the test support
// library has no image writer.
QByteArray demoOfferPicture()
{
    const int width = 480;
    const int height = 270;
    // Bitmap rows fill a multiple of four bytes. 480 pixels need 1440 and no padding; 481 would
    // need 1443 and be filled up to 1444.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    QByteArray bytes("BM");
    // File and info header take 14 + 40 = 54 bytes, so the whole file has 54 + 1440 * 270 =
    // 388854.
    appendOfferPictureBytes(bytes, quint32(54 + rowSize * height), 4);
    appendOfferPictureBytes(bytes, 0, 4);
    appendOfferPictureBytes(bytes, 54, 4);
    appendOfferPictureBytes(bytes, 40, 4);
    appendOfferPictureBytes(bytes, quint32(width), 4);
    appendOfferPictureBytes(bytes, quint32(height), 4);
    appendOfferPictureBytes(bytes, 1, 2);
    appendOfferPictureBytes(bytes, 24, 2);
    // The last six header fields; the third and fourth are the resolution in pixels per metre,
    // about 72 dpi.
    for (int index = 0; index < 6; ++index)
        appendOfferPictureBytes(bytes, index == 2 || index == 3 ? 2835 : 0, 4);
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row; // bottom-up
        QByteArray line;
        for (int x = 0; x < width; ++x) {
            // A warm evening sky fading into a dark bench.
            int r = 255 - y * 160 / height;
            int g = 183 - y * 140 / height;
            int b = 77 - y * 40 / height;
            const bool phone = x > 200 && x < 280 && y > 60 && y < 230;
            const bool screen = x > 208 && x < 272 && y > 72 && y < 214;
            if (phone) {
                r = 38;
                g = 50;
                b = 56;
            }
            // Painted over the phone, leaving its dark frame 8 pixels wide at the sides.
            if (screen) {
                r = 66 + (x - 208);
                g = 165;
                b = 245;
            }
            // Bitmaps store blue, green, red.
            line.append(char(std::clamp(b, 0, 255)));
            line.append(char(std::clamp(g, 0, 255)));
            line.append(char(std::clamp(r, 0, 255)));
        }
        line.append(QByteArray(rowSize - line.size(), '\0'));
        bytes.append(line);
    }
    return bytes;
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(offer_pictures, [](TestBackend &backend) {
    backend.route("POST", QStringLiteral("/offers"), [&backend](const BackendRequest &request) {
        Json offer = request.json();
        // Checked first, since setting a key on a list or a plain value would throw.
        if (!offer.is_object())
            return BackendResponse::error(400, QStringLiteral("Invalid JSON body"));
        completeOfferPicture(backend, offer);
        return BackendResponse::json(backend.createRecord(QStringLiteral("offers"), offer), 201);
    });
    backend.route("PUT", QStringLiteral("/offers/:id"), [&backend](const BackendRequest &request) {
        Json changes = request.json();
        if (!changes.is_object())
            return BackendResponse::error(400, QStringLiteral("Invalid JSON body"));
        completeOfferPicture(backend, changes);
        const std::optional<Json> updated =
            backend.updateRecord(QStringLiteral("offers"), request.params.value(QStringLiteral("id")), changes);
        return updated ? BackendResponse::json(*updated)
                       : BackendResponse::error(404, QStringLiteral("Record not found"));
    });
    // Any name gets the same picture, without a login.
    backend.route("GET", QStringLiteral("/offer-pictures/:name"),
                  [](const BackendRequest &) { return BackendResponse::raw(200, demoOfferPicture(), "image/bmp"); },
                  {.requiresAuth = false});
})
