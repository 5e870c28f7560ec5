#pragma once

// The boundary to the PDF module (platform/pdf_module): Qt Pdf, Qt Pdf Widgets and Qt Print Support
// live in that module, loaded the first time a PDF is read, shown or printed, so that a start maps
// none of them. Only what the module shares with the program is declared here and in its sister
// headers (printing/pdf_print_job.h, media_components/pdf_viewer.h): this header is the module's
// name and the reading of a PDF's pages.

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>

// The module every PDF function is loaded from (core/modules/module_loader.h).
inline constexpr char16_t pdfModuleName[] = u"morvantis_pdf_module";

// A PDF opened from bytes. Its functions throw nothing.
class PdfReader {
public:
    virtual ~PdfReader() = default;

    // At least one for a readable PDF.
    virtual int pageCount() const = 0;
    // The size of page `page` (from 0) in points; empty for a page the document lacks.
    virtual QSizeF pagePointSize(int page) const = 0;
    // Page `page` drawn into `pixels` on a transparent ground; null when it cannot be drawn.
    virtual QImage render(int page, QSize pixels) = 0;
};

// Opens `bytes` as a PDF; null when they are no readable PDF or hold no page.
using OpenPdfReader = std::unique_ptr<PdfReader>(const QByteArray &bytes);
inline constexpr char openPdfReaderSymbol[] = "morvantisOpenPdfReader";
