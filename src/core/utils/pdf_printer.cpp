#include "core/utils/pdf_printer.h"

#include <QFile>

#include "core/utils/file_helpers.h"

PrintError PrintError::unreadableDocument()
{
    return PrintError("Das Dokument ist kein lesbares PDF und wurde nicht gedruckt");
}

PrintError PrintError::refusedByPrinter()
{
    return PrintError("Der Drucker hat den Druckauftrag nicht angenommen");
}

void printSavedPdf(PdfPrinter &printer, const QString &path, const QString &title)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Die Datei %1 kann nicht gelesen werden").arg(path).toStdString());
    const QByteArray document = file.readAll();
    if (!document.startsWith("%PDF"))
        throw FileError("Die Datei ist kein PDF-Dokument");
    printer.printPdf(document, title);
}
