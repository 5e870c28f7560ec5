#include "media_components/pdf_page.h"

#include <QBuffer>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "media_components/deliver.h"

namespace {

// A copy of the downloader travels with the download: the page, and its downloader, may be gone first.
QCoro::Task<QByteArray> downloadKeepingTheDownloader(BinaryDownloader download, QString url)
{
    co_return co_await download(url);
}

} // namespace

PdfPage::PdfPage(std::optional<QByteArray> localBytes, QString url, BinaryDownloader download, QWidget *parent)
    : QWidget(parent)
    , m_localBytes(std::move(localBytes))
    , m_url(std::move(url))
    , m_download(std::move(download))
{
    setObjectName(QStringLiteral("pdfPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    auto *progressHolder = new QWidget;
    auto *progressLayout = new QVBoxLayout(progressHolder);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("pdfProgressBar"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(240);
    progressLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    m_stack->addWidget(progressHolder);

    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("pdfErrorLabel"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_stack->addWidget(m_errorLabel);

    m_view = new QPdfView;
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitInView);
    m_view->setPageSpacing(12);
    m_stack->addWidget(m_view);
}

PdfPage::~PdfPage()
{
    // The document closes as it is released and reports that; the page must not hear of it any more.
    if (m_document)
        m_document->disconnect(this);
}

void PdfPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (m_localBytes) {
        applyBytes(*m_localBytes);
        return;
    }
    if (!m_download) {
        applyFailure();
        return;
    }
    deliver(
        this, downloadKeepingTheDownloader(m_download, m_url), [this](QByteArray bytes) { applyBytes(bytes); },
        [this](const std::exception &) { applyFailure(); });
}

void PdfPage::applyBytes(const QByteArray &bytes)
{
    // The document reads from the buffer for as long as it is open, so the bytes stay with the page.
    m_bytes = bytes;
    auto *buffer = new QBuffer(&m_bytes, this);
    buffer->open(QIODevice::ReadOnly);
    m_document = new QPdfDocument(this);
    connect(m_document, &QPdfDocument::statusChanged, this, &PdfPage::showDocumentState);
    m_view->setDocument(m_document);
    m_document->load(buffer);
    if (m_document->status() != QPdfDocument::Status::Ready && m_document->status() != QPdfDocument::Status::Error)
        m_stack->setCurrentIndex(0);
}

void PdfPage::applyFailure()
{
    m_errorLabel->setText(QStringLiteral("PDF konnte nicht geladen werden"));
    m_stack->setCurrentWidget(m_errorLabel);
    settle();
}

void PdfPage::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    Q_EMIT settled();
}

void PdfPage::showDocumentState()
{
    switch (m_document->status()) {
    case QPdfDocument::Status::Ready:
        m_stack->setCurrentWidget(m_view);
        settle();
        break;
    case QPdfDocument::Status::Error:
        m_errorLabel->setText(QStringLiteral("PDF konnte nicht geöffnet werden"));
        m_stack->setCurrentWidget(m_errorLabel);
        settle();
        break;
    default:
        break;
    }
}
