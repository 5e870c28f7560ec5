#include <type_traits>

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

#include "media_components/pdf_viewer.h"

namespace {

PdfDocumentStatus statusOf(QPdfDocument::Status status)
{
    switch (status) {
    case QPdfDocument::Status::Null:
        return PdfDocumentStatus::null;
    case QPdfDocument::Status::Loading:
        return PdfDocumentStatus::loading;
    case QPdfDocument::Status::Ready:
        return PdfDocumentStatus::ready;
    case QPdfDocument::Status::Unloading:
        return PdfDocumentStatus::unloading;
    case QPdfDocument::Status::Error:
        return PdfDocumentStatus::error;
    }
    return PdfDocumentStatus::error;
}

class ModulePdfViewer final : public PdfViewer {
public:
    ModulePdfViewer(QWidget *parent, std::function<void()> statusChanged)
        : m_statusChanged(std::move(statusChanged))
    {
        m_view = new QPdfView(parent);
        m_view->setObjectName(QStringLiteral("pdfView"));
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitInView);
        m_view->setPageSpacing(12);
    }

    ~ModulePdfViewer() override
    {
        // The document closes as it is released, with the view's parent, and reports that; nobody
        // listens then.
        QObject::disconnect(m_statusConnection);
    }

    QWidget *widget() const override { return m_view; }

    void open(const QByteArray &bytes) override
    {
        if (!m_view || m_document)
            return;
        // The document reads from its buffer for as long as it is open. Both belong to the view's parent,
        // which releases them after the view: a document released first would report its closing to
        // the view while the view is being destroyed.
        m_document = new QPdfDocument(m_view->parent());
        auto *buffer = new QBuffer(m_document);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        m_statusConnection = QObject::connect(m_document, &QPdfDocument::statusChanged, m_view, [this] {
            if (m_statusChanged)
                m_statusChanged();
        });
        m_view->setDocument(m_document);
        m_document->load(buffer);
    }

    PdfDocumentStatus status() const override
    {
        return m_document ? statusOf(m_document->status()) : PdfDocumentStatus::null;
    }

    int pageCount() const override { return m_document ? m_document->pageCount() : 0; }

private:
    std::function<void()> m_statusChanged;
    QPointer<QPdfView> m_view;
    QPointer<QPdfDocument> m_document;
    QMetaObject::Connection m_statusConnection;
};

} // namespace

extern "C" Q_DECL_EXPORT std::unique_ptr<PdfViewer> morvantisCreatePdfViewer(QWidget *parent,
                                                                             std::function<void()> statusChanged)
{
    return std::make_unique<ModulePdfViewer>(parent, std::move(statusChanged));
}
static_assert(std::is_same_v<decltype(morvantisCreatePdfViewer), CreatePdfViewer>);
