#include "platform/pdf_image.h"

#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "core/modules/module_loader.h"
#include "core/utils/file_helpers.h"
#include "platform/pdf_reader.h"

namespace {

// A page of absurd size (PDF allows 200 inches square) would ask for gigabytes at five times; such a
// page is rendered smaller instead. An A4 page at five times needs about 12.5 million pixels.
constexpr double maxPixels = 64.0 * 1024 * 1024;
constexpr double scale = 5.0;

} // namespace

QCoro::Task<QByteArray> convertPdfToImage(QByteArray pdf)
{
    OpenPdfReader *open = moduleFunction<OpenPdfReader>(pdfModuleName, openPdfReaderSymbol);
    // The document reads from its own copy, so the caller may drop or change its bytes meanwhile.
    const std::unique_ptr<PdfReader> document = open(pdf);
    if (!document)
        throw FileError("unreadable PDF");

    const QSizeF points = document->pagePointSize(0);
    if (points.isEmpty())
        throw FileError("PDF page without size");
    double factor = scale;
    if (points.width() * points.height() * factor * factor > maxPixels)
        factor = std::sqrt(maxPixels / (points.width() * points.height()));
    const QSize size = (points * factor).toSize().expandedTo(QSize(1, 1));

    const QImage page = document->render(0, size);
    if (page.isNull())
        throw FileError("PDF page could not be rendered");
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#ffffff")));
    QPainter painter(&image);
    painter.drawImage(0, 0, page);
    painter.end();

    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        throw FileError("PNG could not be written");
    co_return png;
}
