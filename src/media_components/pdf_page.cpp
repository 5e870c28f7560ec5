/*
 * Shows a PDF in a stack of three kinds of page: progress, error text, and the viewer once it
 * exists. The first show event starts the work, and local bytes or downloaded ones both end in
 * applyBytes, which loads the module, creates the viewer and opens the document. From then on the
 * viewer's status callback chooses the visible page. Success and failure both pass through settle,
 * which emits its signal once at most.
 */
#include "media_components/pdf_page.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/modules/module_loader.h"
#include "core/utils/shown_error.h"
#include "media_components/deliver.h"
#include "platform/pdf_reader.h"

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
    // An empty range makes the bar a busy indicator, as no progress figures reach this page.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(240);
    progressLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    // Added first, so it is index 0, which applyBytes relies on, and the page visible at the
    // start.
    m_stack->addWidget(progressHolder);

    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("pdfErrorLabel"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_stack->addWidget(m_errorLabel);
}

// The viewer goes first and stops reporting: its document closes later, among the stack's children,
// and reports that.
PdfPage::~PdfPage() = default;

void PdfPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the page is hidden and shown. The flag keeps the document
    // from being fetched twice and a second viewer from being made.
    if (m_started)
        return;
    m_started = true;
    if (m_localBytes) {
        applyBytes(*m_localBytes);
        return;
    }
    // Calling an empty std::function would throw, so a missing downloader is treated as a failed
    // fetch.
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
    // Kept local until creation has succeeded, so that m_document stays null when the module is
    // unavailable.
    std::unique_ptr<PdfViewer> viewer;
    try {
        CreatePdfViewer *create = moduleFunction<CreatePdfViewer>(pdfModuleName, createPdfViewerSymbol);
        viewer = create(m_stack, [this] { showDocumentState(); });
    } catch (const ModuleUnavailable &error) {
        showError(shownErrorText(error));
        return;
    }
    // Both this and adding the widget must precede open: it reports status changes before it
    // returns, and showDocumentState then reads m_document and switches the stack to its widget.
    m_document = std::move(viewer);
    m_stack->addWidget(m_document->widget());
    m_document->open(bytes);
    // Ready and error have already chosen their page through the callback; in any other state the
    // progress bar stays up until the next report.
    const PdfDocumentStatus status = m_document->status();
    if (status != PdfDocumentStatus::ready && status != PdfDocumentStatus::error)
        m_stack->setCurrentIndex(0);
}

void PdfPage::applyFailure()
{
    showError(QStringLiteral("PDF konnte nicht geladen werden"));
}

void PdfPage::showError(const QString &text)
{
    m_errorLabel->setText(text);
    m_stack->setCurrentWidget(m_errorLabel);
    settle();
}

void PdfPage::settle()
{
    // Later status reports may still change the visible page, but listeners hear of the outcome
    // only once.
    if (m_settled)
        return;
    m_settled = true;
    Q_EMIT settled();
}

void PdfPage::showDocumentState()
{
    switch (m_document->status()) {
    case PdfDocumentStatus::ready:
        m_stack->setCurrentWidget(m_document->widget());
        settle();
        break;
    case PdfDocumentStatus::error:
        showError(QStringLiteral("PDF konnte nicht geöffnet werden"));
        break;
    // Null, loading and unloading leave the current page as it is and do not settle.
    default:
        break;
    }
}
