#include <exception>
#include <optional>

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include "core/utils/file_helpers.h"
#include "platform/pdf_image.h"
#include "support/test_main.h"

namespace {

// A 100 x 50 point page whose left half is red and whose right half is left unpainted.
QByteArray halfRedPdf(int pages = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRectF(0, 0, 50, 50), i == 0 ? Qt::red : Qt::blue);
    }
    painter.end();
    return bytes;
}

QCoro::Task<void> capture(QByteArray pdf, std::optional<QByteArray> *png, std::exception_ptr *error)
{
    try {
        png->emplace(co_await convertPdfToImage(std::move(pdf)));
    } catch (...) {
        *error = std::current_exception();
    }
}

// QCoro::waitFor never returns when the awaited task throws.
QByteArray render(const QByteArray &pdf)
{
    std::optional<QByteArray> png;
    std::exception_ptr error;
    QCoro::waitFor(capture(pdf, &png, &error));
    if (error)
        std::rethrow_exception(error);
    return *png;
}

} // namespace

class PdfImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstPageAtFiveTimesOnWhite()
    {
        const QByteArray png = render(halfRedPdf(2));
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(png, "PNG");
        QCOMPARE(image.size(), QSize(500, 250));
        QCOMPARE(image.pixelColor(100, 125), QColor(Qt::red));
        QCOMPARE(image.pixelColor(400, 125), QColor(Qt::white));
    }

    void unreadableBytesAreAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html error page") << QByteArray("<html><body>Not found</body></html>");
        QTest::newRow("header only") << QByteArray("%PDF-1.4\n%%EOF\n");
    }
    void unreadableBytesAreAnError()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(FileError, render(bytes));
    }
};

MORVANTIS_TEST(PdfImageTest)
#include "pdf_image_test.moc"
