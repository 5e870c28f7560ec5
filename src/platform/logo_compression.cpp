/*
 * Shrinks a logo's encoded size until it fits `logoByteLimit`. compressImageIfNeeded decodes the
 * bytes, then takes turns between measuring what logoEncode gives and lowering either the JPEG
 * quality or, through areaAverageResize, the pixel size. The resize weights source pixels with one
 * logoSpans table per axis. Each resize starts from the previous one's pixels, never from encoded
 * bytes, so JPEG losses do not pile up. The coroutine does the same work on a worker.
 */
#include "platform/logo_compression.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "core/utils/run_on_worker.h"
#include "platform/picture_bytes.h"

namespace {

QByteArray logoEncode(const QImage &image, bool alpha, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (alpha) {
        image.save(&buffer, "PNG");
    } else {
        // JPEG has no transparency: flatten on white.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        if (image.hasAlphaChannel()) {
            const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < flat.height(); ++y) {
                const QRgb *source = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
                QRgb *target = reinterpret_cast<QRgb *>(flat.scanLine(y));
                for (int x = 0; x < flat.width(); ++x) {
                    // Premultiplied colour over white is the colour plus what alpha leaves
                    // uncovered: red 100 at alpha 128 gives 100 + 255 - 128 = 227. As a
                    // premultiplied channel does not exceed its alpha, the sum stays within 255.
                    const int a = qAlpha(source[x]);
                    target[x] =
                        qRgb(qRed(source[x]) + 255 - a, qGreen(source[x]) + 255 - a, qBlue(source[x]) + 255 - a);
                }
            }
        } else {
            flat = image.convertToFormat(QImage::Format_RGB32);
        }
        flat.save(&buffer, "JPEG", quality);
    }
    return out;
}

int logoRound(double value)
{
    return int(std::lround(value)); // half away from zero
}

// One axis of the area average: for each target index, the source indexes it covers and their weights.
struct LogoSpan {
    int first = 0;
    std::vector<double> weights;
};

// The weights of a span add up to 1. For 5 source pixels onto 2 the scale is 2.5: index 0 covers 0
// to 2.5 with weights 0.4, 0.4, 0.2; index 1 starts at source index 2 with 0.2, 0.4, 0.4.
std::vector<LogoSpan> logoSpans(int sourceLength, int targetLength)
{
    std::vector<LogoSpan> spans(static_cast<size_t>(targetLength));
    const double scale = double(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double start = i * scale;
        const double end = std::min(double(sourceLength), (i + 1) * scale);
        LogoSpan &span = spans[size_t(i)];
        span.first = int(std::floor(start));
        for (int s = span.first; s < end && s < sourceLength; ++s) {
            const double covered = std::min(end, double(s + 1)) - std::max(start, double(s));
            span.weights.push_back(covered / (end - start));
        }
    }
    return spans;
}

} // namespace

QImage areaAverageResize(const QImage &image, QSize size)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // At least one pixel a side, which also keeps logoSpans from dividing by zero.
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    const std::vector<LogoSpan> columns = logoSpans(source.width(), width);
    const std::vector<LogoSpan> rows = logoSpans(source.height(), height);

    // Horizontal pass into doubles, then vertical pass into the target.
    std::vector<double> horizontal(size_t(width) * size_t(source.height()) * 4);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const LogoSpan &span = columns[size_t(x)];
            double sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const QRgb pixel = line[span.first + int(k)];
                const double w = span.weights[k];
                sum[0] += qRed(pixel) * w;
                sum[1] += qGreen(pixel) * w;
                sum[2] += qBlue(pixel) * w;
                sum[3] += qAlpha(pixel) * w;
            }
            double *cell = &horizontal[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int c = 0; c < 4; ++c)
                cell[c] = sum[c];
        }
    }
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const LogoSpan &span = rows[size_t(y)];
        QRgb *line = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const double *cell = &horizontal[(size_t(span.first + int(k)) * size_t(width) + size_t(x)) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += cell[c] * span.weights[k];
            }
            const auto channel = [](double value) {
                return std::clamp(int(std::lround(value)), 0, 255);
            };
            // Colour and alpha are rounded separately; capping colour at alpha keeps the pixel
            // valid as premultiplied.
            const int alpha = channel(sum[3]);
            line[x] = qRgba(std::min(channel(sum[0]), alpha), std::min(channel(sum[1]), alpha),
                            std::min(channel(sum[2]), alpha), alpha);
        }
    }
    // The alpha channel is kept or dropped as in the input, because logoEncode looks at it to
    // decide whether to flatten.
    return target.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QByteArray compressImageIfNeeded(const QByteArray &input)
{
    // Input of exactly the limit passes too, and small input is returned without being decoded.
    if (input.size() <= logoByteLimit)
        return input;
    QImage image;
    if (!loadPicture(image, input) || image.isNull())
        throw std::runtime_error("Das Logo konnte nicht verarbeitet werden.");
    // Tells whether the format has an alpha channel, not whether a pixel uses it: a fully opaque
    // picture with such a channel still starts as PNG.
    bool alpha = image.hasAlphaChannel();
    int quality = 90;
    QByteArray encoded = logoEncode(image, alpha, quality);
    while (encoded.size() > logoByteLimit) {
        if (!alpha && quality > 40) {
            quality = std::max(40, quality - 10);
        } else {
            // Encoded size goes roughly with the pixel count, hence the square root for each side:
            // at 3145632 bytes, twice the limit, the scale is 0.707 and 2000 × 1000 becomes 1414 ×
            // 707. From four times the limit on it stays at 0.5.
            const double scale = std::max(0.5, std::sqrt(double(logoByteLimit) / double(encoded.size())));
            const QSize next(std::max(64, logoRound(image.width() * scale)),
                             std::max(64, logoRound(image.height() * scale)));
            // With an unchanged size another round would only encode the same picture again. A
            // transparent one then turns to JPEG on white, starting at quality 90; for an opaque
            // one the loop has to end here, or it would run forever.
            if (next == image.size()) {
                if (!alpha)
                    break;
                alpha = false;
                quality = 90;
            } else {
                image = areaAverageResize(image, next);
            }
        }
        encoded = logoEncode(image, alpha, quality);
    }
    if (encoded.size() > logoByteLimit)
        throw std::runtime_error("Das Logo darf maximal 2 MB groß sein.");
    return encoded;
}

QCoro::Task<QByteArray> compressImageOffThread(QByteArray input)
{
    // Named before it is awaited: GCC 12 destroys the temporaries of an awaited expression twice.
    QCoro::Task<QByteArray> compressing =
        runOnWorker([input = std::move(input)] { return compressImageIfNeeded(input); });
    co_return co_await std::move(compressing);
}
