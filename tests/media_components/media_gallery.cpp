// Renders the picture screens offscreen in light and dark mode into PNG files, for looking at them:
//   media_gallery [folder]   (default /tmp/morvantis-grabs)
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "components/custom_dialog.h"
#include "components/theme.h"
#include "fake_cameras.h"
#include "media_components/camera_capture.h"
#include "media_components/image_card.h"
#include "media_components/image_dialog.h"
#include "media_components/image_pager_dialog.h"
#include "media_components/pdf_page.h"
#include "pdf_fixture.h"
#include "shown_top_level.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

namespace {

// Draws a diagonal gradient with a white ellipse in the middle and returns it as JPEG bytes.
// Everything scales with the size: for 400 x 300 the ellipse's rectangle starts at (133, 75) and
// measures 133 x 150.
QByteArray samplePhoto(QColor from, QColor to, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QRect(size.width() / 3, size.height() / 4, size.width() / 3, size.height() / 2));
    // Painting has to end before the image is encoded, and the painter must not outlive its use of
    // the image.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Keeps the dialog's task alive in its own frame while the gallery goes on; the collected bytes
// are not needed.
QCoro::Task<void> ignore(QCoro::Task<QList<QByteArray>> task)
{
    co_await std::move(task);
}

// Takes three pictures of one dialog in sequence: empty, filled with three photos and a PDF, and
// with the notice that no camera is connected. The last follows from the fake service's camera
// list being left empty.
void imageDialog(QWidget *window)
{
    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    QStringList paths;
    const QList<QByteArray> files{samplePhoto(Qt::darkCyan, Qt::yellow), samplePdf(1),
                                  samplePhoto(Qt::darkRed, Qt::darkBlue, QSize(300, 500)),
                                  samplePhoto(Qt::darkGreen, Qt::white)};
    for (int i = 0; i < files.size(); ++i) {
        // Only index 1 holds PDF bytes, so the names are f0.jpg, f1.pdf, f2.jpg and f3.jpg.
        QFile file(dir.filePath(QStringLiteral("f%1.%2").arg(i).arg(i == 1 ? u"pdf"_qs : u"jpg"_qs)));
        file.open(QIODevice::WriteOnly);
        file.write(files.at(i));
        paths.append(file.fileName());
    }
    dialogs.openFilesAnswers.enqueue(paths);
    auto cameras = std::make_shared<FakeCameraService>();
    ignore(showImageDialog(window, {.dialogs = &dialogs, .cameras = cameras}));
    QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
    gallery::save(dialog, QStringLiteral("image-dialog-empty"));
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("pickFilesButton")), Qt::LeftButton);
    gallery::save(dialog, QStringLiteral("image-dialog"));
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("takePhotosButton")), Qt::LeftButton);
    gallery::save(dialog, QStringLiteral("image-dialog-no-camera"));
    dialog->close();
    // Lets the closed dialog finish before the function returns, because it still refers to the
    // local dialog service.
    runUntilIdle();
}

void cameraCapture(QWidget *window, FakeCameraSession::Start start, const QString &name)
{
    int captures = 0;
    int released = 0;
    // Declared before the dialog and therefore destroyed after it, so the body's pointer to the
    // session stays valid throughout.
    FakeCameraSession session(start, &captures, &released);
    auto *body = new CameraCaptureBody(&session);
    CustomDialog dialog(body, window);
    // The report is only queued here and arrives in runUntilIdle(), when the dialog is already
    // shown.
    session.start();
    dialog.show();
    runUntilIdle();
    if (start == FakeCameraSession::Start::ready) {
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(body->findChild<QAbstractButton *>(QStringLiteral("shutterButton")), Qt::LeftButton);
            // Lets each photo finish before the next click, since the shutter is disabled in
            // between.
            runUntilIdle();
        }
    }
    gallery::save(&dialog, name);
}

void pager(QWidget *window)
{
    ImagePagerDialog pager({samplePhoto(Qt::darkCyan, Qt::yellow), samplePhoto(Qt::darkRed, Qt::darkBlue)}, 0, window);
    pager.resize(900, 600);
    gallery::save(&pager, QStringLiteral("image-pager"));
}

void pdfPage()
{
    PdfPage page(samplePdf(2), {}, {});
    page.resize(420, 560);
    gallery::save(&page, QStringLiteral("pdf-page"));
    // Without bytes the page has to use the loader, which throws straight from the call, so the
    // failure state can be rendered without a network.
    PdfPage failed(std::nullopt, QStringLiteral("https://files.example/x.pdf"),
                   [](QString) -> QCoro::Task<QByteArray> { throw std::runtime_error("offline"); });
    failed.resize(420, 200);
    gallery::save(&failed, QStringLiteral("pdf-page-failed"));
}

} // namespace

namespace {

int mediaGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        // Created inside the callback because a QWidget needs an existing QApplication. It is the
        // parent for the dialogs and outlives them.
        QWidget window;
        window.resize(1280, 800);
        window.show();
        imageDialog(&window);
        cameraCapture(&window, FakeCameraSession::Start::ready, QStringLiteral("camera-capture"));
        cameraCapture(&window, FakeCameraSession::Start::fails, QStringLiteral("camera-capture-failed"));
        pager(&window);
        pdfPage();
    });
}

} // namespace

MORVANTIS_GALLERY(media, mediaGallery)
