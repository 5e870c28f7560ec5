#pragma once

#include <QEventLoop>
#include <QIODevice>
#include <QPdfDocument>

// Reads `device` into `document` and returns once the document is open or found unreadable. From
// bytes in memory Qt Pdf finishes within load(); the wait only covers a reader that would finish later.
inline void loadPdfDocument(QPdfDocument &document, QIODevice &device)
{
    document.load(&device);
    if (document.status() != QPdfDocument::Status::Loading)
        return;
    QEventLoop loading;
    QObject::connect(&document, &QPdfDocument::statusChanged, &loading, [&loading, &document] {
        if (document.status() != QPdfDocument::Status::Loading)
            loading.quit();
    });
    loading.exec();
}
