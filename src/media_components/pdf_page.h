#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include "media_components/pdf_viewer.h"

class QLabel;
class QProgressBar;
class QStackedWidget;

// Fetches the bytes behind an address; throws when it cannot.
using BinaryDownloader = std::function<QCoro::Task<QByteArray>(QString url)>;

// Shows a PDF held as a history picture, its pages one under another. It fetches the document the
// first time it is shown: the local bytes when there are any, otherwise the bytes behind the address.
// The view comes from the PDF module, loaded when the first bytes arrive.
class PdfPage : public QWidget {
    Q_OBJECT

public:
    PdfPage(std::optional<QByteArray> localBytes, QString url, BinaryDownloader download, QWidget *parent = nullptr);
    ~PdfPage() override;

    // The document once the bytes arrived; null before, after a failed fetch and without the module.
    const PdfViewer *document() const { return m_document.get(); }

Q_SIGNALS:
    // The document was opened, or could not be fetched or read.
    void settled();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyBytes(const QByteArray &bytes);
    void applyFailure();
    void showError(const QString &text);
    void showDocumentState();
    void settle();

    std::optional<QByteArray> m_localBytes;
    QString m_url;
    BinaryDownloader m_download;
    bool m_started = false;
    bool m_settled = false;

    QStackedWidget *m_stack = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_errorLabel = nullptr;
    std::unique_ptr<PdfViewer> m_document;
};
