/*
 * Opens a PDF held in memory and answers questions about its pages. The constructor loads the
 * bytes and may fail silently; the exported function then checks the result once and hands out a
 * reader only for a document that is ready and has a page.
 */
#include <type_traits>

#include <QBuffer>
#include <QPdfDocument>

#include "platform/pdf_module/pdf_loading.h"
#include "platform/pdf_reader.h"

namespace {

class ModulePdfReader final : public PdfReader {
public:
    // The document reads from its own copy of the bytes for as long as it is open.
    explicit ModulePdfReader(const QByteArray &bytes)
    {
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
        loadPdfDocument(m_document, m_buffer);
    }

    bool readable() const { return m_document.status() == QPdfDocument::Status::Ready && pageCount() >= 1; }

    int pageCount() const override { return m_document.pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_document.pagePointSize(page); }
    QImage render(int page, QSize pixels) override { return m_document.render(page, pixels); }

private:
    // Members are destroyed in reverse order, so the buffer has to stay declared before the
    // document that reads from it.
    QBuffer m_buffer; // closed after the document
    QPdfDocument m_document;
};

} // namespace

extern "C" Q_DECL_EXPORT std::unique_ptr<PdfReader> morvantisOpenPdfReader(const QByteArray &bytes)
{
    auto reader = std::make_unique<ModulePdfReader>(bytes);
    if (!reader->readable())
        return nullptr;
    return reader;
}
// The function is found by its plain C name, which carries no types, so a signature that drifts
// must fail here.
static_assert(std::is_same_v<decltype(morvantisOpenPdfReader), OpenPdfReader>);
