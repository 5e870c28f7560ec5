#include <memory>

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "media_components/pdf_bytes.h"
#include "media_components/pdf_page.h"
#include "pdf_fixture.h"
#include "support/test_main.h"

namespace {

using namespace std::chrono_literals;

struct DownloadLog {
    QStringList urls;
    bool finished = false;
};

BinaryDownloader answering(std::shared_ptr<DownloadLog> log, QByteArray body)
{
    return [log, body](QString url) -> QCoro::Task<QByteArray> {
        log->urls.append(url);
        co_await QCoro::sleepFor(20ms);
        log->finished = true;
        co_return body;
    };
}

BinaryDownloader failing(std::shared_ptr<DownloadLog> log)
{
    return [log](QString url) -> QCoro::Task<QByteArray> {
        log->urls.append(url);
        co_await QCoro::sleepFor(20ms);
        log->finished = true;
        throw std::runtime_error("connection refused");
    };
}

QString shownError(PdfPage &page)
{
    auto *label = page.findChild<QLabel *>(QStringLiteral("pdfErrorLabel"));
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

class PdfPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisesPdfBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("pdf header") << QByteArray("%PDF-1.7\n%\xe2\xe3") << true;
        QTest::newRow("signature alone") << QByteArray("%PDF") << true;
        QTest::newRow("three bytes") << QByteArray("%PD") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("signature later") << QByteArray(" %PDF-1.4") << false;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
        QTest::newRow("lower case") << QByteArray("%pdf-1.4") << false;
    }
    void recognisesPdfBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdf);
        QCOMPARE(isPdfBytes(bytes), pdf);
    }

    void localBytesShowEveryPageWithoutDownloading()
    {
        auto log = std::make_shared<DownloadLog>();
        PdfPage page(samplePdf(3), QStringLiteral("https://files.example/h.pdf"), answering(log, {}));
        QSignalSpy settled(&page, &PdfPage::settled);
        page.resize(400, 600);
        page.show();
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(page.document());
        QCOMPARE(page.document()->status(), PdfDocumentStatus::ready);
        QCOMPARE(page.document()->pageCount(), 3);
        auto *view = page.findChild<QPdfView *>(QStringLiteral("pdfView"));
        QVERIFY(view);
        QCOMPARE(page.document()->widget(), static_cast<QWidget *>(view));
        QVERIFY(view->isVisible());
        QCOMPARE(view->document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(view->document()->pageCount(), 3);
        QCOMPARE(view->pageMode(), QPdfView::PageMode::MultiPage);
        QVERIFY(log->urls.isEmpty());
    }

    void downloadsOnlyWhenFirstShown()
    {
        auto log = std::make_shared<DownloadLog>();
        PdfPage page(std::nullopt, QStringLiteral("https://files.example/a.pdf"), answering(log, samplePdf(1)));
        QVERIFY(log->urls.isEmpty());
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("pdfProgressBar")));
        page.show();
        QTRY_VERIFY(page.document() && page.document()->status() == PdfDocumentStatus::ready);
        page.hide();
        page.show();
        QCOMPARE(log->urls, QStringList{QStringLiteral("https://files.example/a.pdf")});
    }

    void failuresShowWhatWentWrong_data()
    {
        QTest::addColumn<bool>("transportFails");
        QTest::addColumn<QString>("text");
        QTest::newRow("download fails") << true << QStringLiteral("PDF konnte nicht geladen werden");
        QTest::newRow("error answer is no pdf") << false << QStringLiteral("PDF konnte nicht geöffnet werden");
    }
    void failuresShowWhatWentWrong()
    {
        QFETCH(bool, transportFails);
        QFETCH(QString, text);
        auto log = std::make_shared<DownloadLog>();
        PdfPage page(std::nullopt, QStringLiteral("https://files.example/x.pdf"),
                     transportFails ? failing(log) : answering(log, QByteArray(R"({"error":"Not Found"})")));
        QSignalSpy settled(&page, &PdfPage::settled);
        page.show();
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(shownError(page), text);
    }

    void aPageRemovedDuringTheDownloadIsLeftAlone()
    {
        auto log = std::make_shared<DownloadLog>();
        auto *page =
            new PdfPage(std::nullopt, QStringLiteral("https://files.example/y.pdf"), answering(log, samplePdf(1)));
        page->show();
        QCOMPARE(log->urls.size(), 1);
        delete page;
        QTRY_VERIFY(log->finished);
    }
};

MORVANTIS_TEST(PdfPageTest)
#include "pdf_page_test.moc"
