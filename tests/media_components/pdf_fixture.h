#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>

// A small PDF with `pages` pages, each naming its number.
inline QByteArray samplePdf(int pages = 2)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        QFont font = painter.font();
        font.setPointSize(40);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter,
                         QStringLiteral("Seite %1").arg(page));
    }
    painter.end();
    return bytes;
}

// A label of 62 × 29 mm, lying, the size a shop's label printer takes, with two lines of text.
inline QByteArray sampleLabelPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(29, 62), QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter,
                     QStringLiteral("Auftrag 120002\nAnna Becker"));
    painter.end();
    return bytes;
}
