#pragma once

// The view part of the PDF module's boundary (see platform/pdf_reader.h): the module makes the view
// widget, a child of the caller's widget, and reads the document into it.

#include <functional>
#include <memory>

#include <QByteArray>

class QWidget;

// Where a document stands, as Qt Pdf reports it.
enum class PdfDocumentStatus { null, loading, ready, unloading, error };

// A view showing a PDF's pages one under another. Its functions throw nothing.
class PdfViewer {
public:
    // Leaves the view to its parent; the status callback is not called any more.
    virtual ~PdfViewer() = default;

    // The view, named "pdfView".
    virtual QWidget *widget() const = 0;
    // Reads the document from `bytes` (once per viewer); each change of status is reported to the
    // callback the viewer was made with, the first ones before this returns.
    virtual void open(const QByteArray &bytes) = 0;
    virtual PdfDocumentStatus status() const = 0;
    virtual int pageCount() const = 0;
};

// Makes a viewer whose view is a child of `parent` (not null: the document is one too, released after
// the view); `statusChanged` must not throw.
using CreatePdfViewer = std::unique_ptr<PdfViewer>(QWidget *parent, std::function<void()> statusChanged);
inline constexpr char createPdfViewerSymbol[] = "morvantisCreatePdfViewer";
