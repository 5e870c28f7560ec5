#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "../media_components/pdf_fixture.h"
#include "history_components/history_image_viewer.h"
#include "history_components/history_picture.h"
#include "media_components/zoomable_image_view.h"
#include "support/solid_png.h"
#include "support/test_main.h"

namespace {

JobHistoryImage picture(QString name, QString url, std::optional<QByteArray> bytes = std::nullopt)
{
    return JobHistoryImage{.jobHistoryImageId = name, .image = name, .imageUrl = url, .imageBytes = bytes};
}

JobHistory entryWith(QList<JobHistoryImage> images, bool external = false)
{
    JobHistory entry = JobHistory::empty();
    entry.jobHistoryId = QStringLiteral("h1");
    entry.date = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    entry.creator = QStringLiteral("Anna");
    entry.message = QStringLiteral("Gehäuse verkratzt");
    entry.external = external;
    entry.images = images;
    return entry;
}

struct Downloads {
    QStringList urls;
    QHash<QString, QByteArray> answers;
};

QCoro::Task<QByteArray> answer(std::shared_ptr<Downloads> downloads, QString url)
{
    downloads->urls.append(url);
    if (!downloads->answers.contains(url))
        throw std::runtime_error("not found");
    co_return downloads->answers.value(url);
}

BinaryDownloader downloaderFor(std::shared_ptr<Downloads> downloads)
{
    return [downloads](QString url) {
        return answer(downloads, url);
    };
}

template <typename T = QAbstractButton> T *viewerChild(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class HistoryImageViewerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_downloads = std::make_shared<Downloads>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void recognisesPdfPictures_data()
    {
        QTest::addColumn<JobHistoryImage>("image");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("local pdf bytes, any name") << picture({}, {}, QByteArray("%PDF-1.7 ...")) << true;
        QTest::newRow("three bytes") << picture({}, {}, QByteArray("%PD")) << false;
        QTest::newRow("local picture") << picture({}, {}, solidPng(Qt::red, {30, 20})) << false;
        QTest::newRow("address ends .PDF")
            << picture(u"a"_qs, u"https://files.example/x/Scan.PDF?X-Sig=abc"_qs) << true;
        QTest::newRow("only the query ends .pdf")
            << picture(u"a"_qs, u"https://files.example/x/scan?name=b.pdf"_qs) << false;
        QTest::newRow("stored name ends .Pdf") << picture(u"beleg.Pdf"_qs, u"https://files.example/1"_qs) << true;
        QTest::newRow("stored name wins over local picture bytes")
            << picture(u"beleg.pdf"_qs, {}, solidPng(Qt::red, {30, 20})) << true;
        QTest::newRow("local bytes decide over the address")
            << picture({}, u"https://files.example/a.pdf"_qs, solidPng(Qt::red, {30, 20})) << false;
        QTest::newRow("no address, text taken whole") << picture(u"a"_qs, u"nur text.pdf"_qs) << true;
        QTest::newRow("picture address") << picture(u"a.jpg"_qs, u"https://files.example/a.jpg"_qs) << false;
    }
    void recognisesPdfPictures()
    {
        QFETCH(JobHistoryImage, image);
        QFETCH(bool, pdf);
        QCOMPARE(isShownAsPdf(image), pdf);
    }

    void showsTheEntryBelowThePicture_data()
    {
        QTest::addColumn<bool>("external");
        QTest::addColumn<QString>("dateLine");
        QTest::newRow("own entry") << false << QStringLiteral("05.03.2024 09:07:02 - Anna");
        QTest::newRow("from outside") << true << QStringLiteral("05.03.2024 - Anna");
    }
    void showsTheEntryBelowThePicture()
    {
        QFETCH(bool, external);
        QFETCH(QString, dateLine);
        HistoryImageViewer viewer(entryWith({picture({}, {}, solidPng(Qt::red, {30, 20}))}, external), {});
        QCOMPARE(viewerChild<QLabel>(&viewer, "entryHeadingLabel")->text(), QStringLiteral("Historieneintrag:"));
        QCOMPARE(viewerChild<QLabel>(&viewer, "entryDateLabel")->text(), dateLine);
        QCOMPARE(viewerChild<QLabel>(&viewer, "entryMessageLabel")->text(), QStringLiteral("Gehäuse verkratzt"));
    }

    void pagingStopsAtBothEnds()
    {
        HistoryImageViewer *viewer =
            show({picture({}, {}, solidPng(Qt::red, {30, 20})), picture({}, {}, solidPng(Qt::green, {30, 20}))});
        QTest::mouseClick(viewerChild(viewer, "previousButton"), Qt::LeftButton);
        QCOMPARE(viewer->currentIndex(), 0);
        QTest::mouseClick(viewerChild(viewer, "nextButton"), Qt::LeftButton);
        QCOMPARE(viewer->currentIndex(), 1);
        QTest::mouseClick(viewerChild(viewer, "nextButton"), Qt::LeftButton);
        QCOMPARE(viewer->currentIndex(), 1);
        QVERIFY(!viewerChild(viewer, "nextButton")->isEnabled());

        // Keys work once the page holds the focus.
        QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(500, 200));
        QTRY_VERIFY(viewer->hasFocus() || viewer->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(viewer->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(viewer->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(viewer->currentIndex(), 1);
        QPointer<HistoryImageViewer> watched = viewer;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(watched.isNull());
    }

    void deletingTheOnlyPictureClosesTheViewer()
    {
        HistoryImageViewer *viewer = show({picture({}, {}, solidPng(Qt::red, {30, 20}))});
        QPointer<HistoryImageViewer> watched = viewer;
        QTest::mouseClick(viewerChild(viewer, "deleteImageButton"), Qt::LeftButton);
        QCOMPARE(m_changes.size(), 1);
        QVERIFY(m_changes.constFirst().isEmpty());
        QTRY_VERIFY(watched.isNull());
    }

    void deletingKeepsTheIndexWithinTheList()
    {
        const QList<JobHistoryImage> images{picture(u"a"_qs, {}, solidPng(Qt::red, {30, 20})),
                                            picture(u"b"_qs, {}, solidPng(Qt::green, {30, 20})),
                                            picture(u"c"_qs, {}, solidPng(Qt::blue, {30, 20}))};
        HistoryImageViewer *viewer = show(images);
        QTest::mouseClick(viewerChild(viewer, "nextButton"), Qt::LeftButton);
        QTest::mouseClick(viewerChild(viewer, "deleteImageButton"), Qt::LeftButton);
        QCOMPARE(viewer->currentIndex(), 1);
        QCOMPARE(m_changes.last(), (QList<JobHistoryImage>{images.at(0), images.at(2)}));

        // The last of several: the one before it shows, never a place past the end.
        QTest::mouseClick(viewerChild(viewer, "deleteImageButton"), Qt::LeftButton);
        QCOMPARE(viewer->currentIndex(), 0);
        QCOMPARE(m_changes.last(), QList<JobHistoryImage>{images.at(0)});
        QVERIFY(!viewerChild<ZoomableImageView>(viewer, "zoomableImageView")->pixmap().isNull());
    }

    void pdfPicturesEachLoadAfresh()
    {
        m_downloads->answers.insert(u"https://files.example/a.pdf"_qs, samplePdf(1));
        m_downloads->answers.insert(u"https://files.example/b.pdf"_qs, samplePdf(2));
        HistoryImageViewer *viewer = show({picture(u"a.pdf"_qs, u"https://files.example/a.pdf"_qs),
                                           picture(u"b.pdf"_qs, u"https://files.example/b.pdf"_qs)});
        QTRY_VERIFY(viewer->findChild<PdfPage *>() && viewer->findChild<PdfPage *>()->document());
        QPointer<PdfPage> first = viewer->findChild<PdfPage *>();
        QTest::mouseClick(viewerChild(viewer, "nextButton"), Qt::LeftButton);
        QTRY_VERIFY(first.isNull());
        QTRY_VERIFY(viewer->findChild<PdfPage *>() && viewer->findChild<PdfPage *>()->document());
        QTRY_COMPARE(viewer->findChild<PdfPage *>()->document()->pageCount(), 2);
        QCOMPARE(m_downloads->urls,
                 (QStringList{u"https://files.example/a.pdf"_qs, u"https://files.example/b.pdf"_qs}));
        QVERIFY(!viewerChild<ZoomableImageView>(viewer, "zoomableImageView")->isVisible());
    }

    void remotePicturesAreLoadedOnce()
    {
        const QString url = QStringLiteral("https://files.example/once.png");
        m_downloads->answers.insert(url, solidPng(Qt::red, {30, 20}));
        HistoryImageViewer *viewer =
            show({picture(u"once.png"_qs, url), picture({}, {}, solidPng(Qt::blue, {30, 20}))});
        auto *view = viewerChild<ZoomableImageView>(viewer, "zoomableImageView");
        QTRY_VERIFY(!view->pixmap().isNull());
        QTest::mouseClick(viewerChild(viewer, "nextButton"), Qt::LeftButton);
        QTest::mouseClick(viewerChild(viewer, "previousButton"), Qt::LeftButton);
        QVERIFY(!view->pixmap().isNull());
        QCOMPARE(m_downloads->urls, QStringList{url});
    }

private:
    HistoryImageViewer *show(const QList<JobHistoryImage> &images)
    {
        m_changes.clear();
        HistoryImageViewer *viewer =
            showHistoryImageViewer(m_window.get(), entryWith(images), downloaderFor(m_downloads),
                                   [this](const QList<JobHistoryImage> &changed) { m_changes.append(changed); });
        if (viewer->geometry() != m_window->rect())
            qFatal("the viewer does not cover the window");
        return viewer;
    }

    std::shared_ptr<Downloads> m_downloads;
    std::unique_ptr<QWidget> m_window;
    QList<QList<JobHistoryImage>> m_changes;
};

MORVANTIS_TEST(HistoryImageViewerTest)
#include "history_image_viewer_test.moc"
