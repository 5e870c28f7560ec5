#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

#include "core/utils/pdf_printer.h"

// The print dialog with a printer behind it, as strict as a real one: bytes that are no complete PDF
// never reach the dialog, and a test decides what the worker and the printer do with the dialog.
class TestPdfPrinter : public PdfPrinter {
public:
    enum class Outcome {
        printed,
        // The worker closed the dialog without printing.
        cancelled,
        // The printer did not take the job (offline, out of labels).
        refused,
    };
    struct Job {
        QByteArray document;
        QString title;
    };

    Outcome outcome = Outcome::printed;
    // How often the dialog was shown.
    int dialogs = 0;
    // The jobs the printer took.
    QList<Job> printed;

    void printPdf(const QByteArray &document, const QString &title) override
    {
        if (!document.startsWith("%PDF-") || !document.trimmed().endsWith("%%EOF"))
            throw PrintError::unreadableDocument();
        ++dialogs;
        switch (outcome) {
        case Outcome::cancelled:
            return;
        case Outcome::refused:
            throw PrintError::refusedByPrinter();
        case Outcome::printed:
            printed.append({document, title});
            return;
        }
    }
};

// The rows of a label test: what the printer does, how many jobs it then holds and the notice the page
// shows, which is none unless the printer refused the label.
inline void addLabelPrintRows(const QString &refusalNotice)
{
    QTest::addColumn<TestPdfPrinter::Outcome>("outcome");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QString>("notice");
    QTest::newRow("printed") << TestPdfPrinter::Outcome::printed << 1 << QString();
    QTest::newRow("dialog closed") << TestPdfPrinter::Outcome::cancelled << 0 << QString();
    QTest::newRow("printer refuses") << TestPdfPrinter::Outcome::refused << 0 << refusalNotice;
}
