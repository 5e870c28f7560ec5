/*
 * Drives the image dialog as a user would, with clicks and keys, and checks the cards it shows and
 * the byte arrays it finally returns. Each test starts the dialog through start(), which leaves
 * its coroutine running and hands back an Outcome that stays empty until the dialog finishes. File
 * picks come from answers queued in the scripted dialog service, photos from the fake cameras.
 * Results arrive through the event loop, so the tests wait for a visible state before taking the
 * next step.
 */
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "fake_cameras.h"
#include "media_components/camera_capture.h"
#include "media_components/image_card.h"
#include "media_components/image_dialog.h"
#include "media_components/image_pager_dialog.h"
#include "pdf_fixture.h"
#include "shown_top_level.h"
#include "support/scripted_dialog_service.h"
#include "support/solid_png.h"
#include "support/test_main.h"

namespace {

// A null parent gives null instead of crashing, so a dialog that never appeared can be passed in.
// The result is also null when no child has that name and type, and callers use it unchecked.
template <typename T = QAbstractButton> T *child(QWidget *parent, const QString &name)
{
    return parent ? parent->findChild<T *>(name) : nullptr;
}

// Returns the cards in reading order, top to bottom and then left to right, because findChildren
// follows the object tree and not the layout. Cards at (150,0), (0,120) and (0,0) come back as
// (0,0), (150,0), (0,120). The dialog must contain the grid; its absence is not handled.
QList<ImageCard *> cards(QWidget *dialog)
{
    QList<ImageCard *> found;
    auto *grid = dialog->findChild<QWidget *>(QStringLiteral("collectedGridContents"));
    for (ImageCard *card : grid->findChildren<ImageCard *>())
        found.append(card);
    std::sort(found.begin(), found.end(),
              [](ImageCard *a, ImageCard *b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
    return found;
}

// Separates "not finished yet" from "finished with an empty list": the optional has no value until
// the awaited task completes.
template <typename T> struct Outcome {
    std::optional<T> value;
};

// Takes both arguments by value so that they live in the coroutine frame: the task and the outcome
// remain valid after the caller has returned while the dialog is still open.
template <typename T> QCoro::Task<void> keep(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    outcome->value = co_await std::move(task);
}

// The file is closed when the local QFile is destroyed on return, so the bytes are complete on
// disk before the dialog reads the path. The directory must outlive that reading, since
// QTemporaryDir removes its files when destroyed.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

} // namespace

class ImageDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds a new window, dialog script and camera service for each test and each data row, so
    // queued answers, faults and counters do not carry over.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_dialogs = std::make_unique<ScriptedDialogService>();
        m_cameras = std::make_shared<FakeCameraService>();
    }
    // Closes whatever a test left open, so that a suspended dialog coroutine can finish. The wait
    // at the end matters because the dialog holds a raw pointer to m_dialogs, which the next
    // init() replaces.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget != m_window.get() && widget->isVisible())
                widget->close();
        }
        m_window.reset();
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("imageDialog")));
    }

    // Expected values are width, height and columns. The rows for 700 and 701 expect the same
    // grid, so it must not jump at that window width, while 500 drops to two columns. A window
    // only 500 high still gets a grid of height 110.
    void gridFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<CollectingGridGeometry>("grid");
        QTest::newRow("wide") << QSize(1280, 800) << CollectingGridGeometry{600, 255, 4};
        QTest::newRow("500 wide") << QSize(500, 900) << CollectingGridGeometry{400, 345, 2};
        QTest::newRow("700 wide is narrow") << QSize(700, 900) << CollectingGridGeometry{600, 345, 4};
        QTest::newRow("just wider than 700") << QSize(701, 900) << CollectingGridGeometry{600, 345, 4};
        QTest::newRow("too low keeps one row") << QSize(1280, 500) << CollectingGridGeometry{600, 110, 4};
    }
    void gridFollowsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(CollectingGridGeometry, grid);
        const CollectingGridGeometry geometry = collectingGridGeometry(window);
        QCOMPARE(geometry.width, grid.width);
        QCOMPARE(geometry.height, grid.height);
        QCOMPARE(geometry.columns, grid.columns);
    }

    void filesAreCollectedInOrderAndOtherKindsSkipped()
    {
        QTemporaryDir dir;
        const QByteArray red = solidPng(Qt::red, {40, 30});
        const QByteArray pdf = samplePdf(1);
        // Three files give two cards: the text file is skipped, and the upper-case suffix of b.PDF
        // must still count as a PDF. Only one answer is queued, so the second click on the picker
        // finds none.
        m_dialogs->openFilesAnswers.enqueue({writeFile(dir, QStringLiteral("a.png"), red),
                                             writeFile(dir, QStringLiteral("notes.txt"), "text"),
                                             writeFile(dir, QStringLiteral("b.PDF"), pdf)});
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QVERIFY(dialog);

        QTest::mouseClick(child(dialog, QStringLiteral("pickFilesButton")), Qt::LeftButton);
        QTRY_COMPARE(cards(dialog).size(), 2);
        QVERIFY(!cards(dialog).at(0)->isPdf());
        QVERIFY(cards(dialog).at(1)->isPdf());
        QCOMPARE(m_dialogs->openFilesRequests.size(), 1);
        QVERIFY(m_dialogs->openFilesRequests.constFirst().second.contains(QStringLiteral("*.pdf")));

        // A cancelled picker adds nothing.
        QTest::mouseClick(child(dialog, QStringLiteral("pickFilesButton")), Qt::LeftButton);
        // The count proves that the second picker request was made, and the enabled button that
        // its handling is over. Comparing the cards before both would pass without testing
        // anything.
        QTRY_COMPARE(m_dialogs->openFilesRequests.size(), 2);
        QTRY_VERIFY(child(dialog, QStringLiteral("pickFilesButton"))->isEnabled());
        QCOMPARE(cards(dialog).size(), 2);

        QTest::mouseClick(child(dialog, QStringLiteral("addImagesButton")), Qt::LeftButton);
        QTRY_VERIFY(outcome->value.has_value());
        // The bytes come back exactly as read from disk, in picking order, with the PDF among the
        // pictures.
        QCOMPARE(*outcome->value, (QList<QByteArray>{red, pdf}));
    }

    // Closing is not a cancel: it returns the cards still present. Of red, green and blue the
    // middle one is deleted, which leaves red and blue in their order.
    void closingReturnsWhatWasCollectedAndDeletedCardsAreGone()
    {
        QTemporaryDir dir;
        const QByteArray red = solidPng(Qt::red, {40, 30});
        const QByteArray green = solidPng(Qt::green, {40, 30});
        const QByteArray blue = solidPng(Qt::blue, {40, 30});
        m_dialogs->openFilesAnswers.enqueue({writeFile(dir, QStringLiteral("r.png"), red),
                                             writeFile(dir, QStringLiteral("g.jpg"), green),
                                             writeFile(dir, QStringLiteral("b.jpeg"), blue)});
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QTest::mouseClick(child(dialog, QStringLiteral("pickFilesButton")), Qt::LeftButton);
        QTRY_COMPARE(cards(dialog).size(), 3);

        // The cards are looked up anew for each step, because a pointer kept across a deletion
        // could refer to a destroyed card.
        QTest::mouseClick(child(cards(dialog).at(1), QStringLiteral("deleteCardButton")), Qt::LeftButton);
        QTRY_COMPARE(cards(dialog).size(), 2);

        QTest::mouseClick(child(dialog, QStringLiteral("closeDialogButton")), Qt::LeftButton);
        QTRY_VERIFY(outcome->value.has_value());
        QCOMPARE(*outcome->value, (QList<QByteArray>{red, blue}));
    }

    // The pager counts pictures only. The cards are red, PDF, blue, so tapping blue, the card at
    // index 2, opens the pager at index 1.
    void tappingAPictureOpensThePagerAtItAmongThePictures()
    {
        QTemporaryDir dir;
        const QByteArray red = solidPng(Qt::red, {40, 30});
        const QByteArray blue = solidPng(Qt::blue, {40, 30});
        m_dialogs->openFilesAnswers.enqueue({writeFile(dir, QStringLiteral("r.png"), red),
                                             writeFile(dir, QStringLiteral("d.pdf"), samplePdf(1)),
                                             writeFile(dir, QStringLiteral("b.png"), blue)});
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QTest::mouseClick(child(dialog, QStringLiteral("pickFilesButton")), Qt::LeftButton);
        QTRY_COMPARE(cards(dialog).size(), 3);

        // Tapping the PDF card must not open the pager.
        QTest::mouseClick(cards(dialog).at(1), Qt::LeftButton);
        QVERIFY(!shownTopLevel(QStringLiteral("imagePagerDialog")));

        QTest::mouseClick(cards(dialog).at(2), Qt::LeftButton, {}, QPoint(20, 60));
        QTRY_VERIFY(shownTopLevel(QStringLiteral("imagePagerDialog")));
        auto *pager = qobject_cast<ImagePagerDialog *>(shownTopLevel(QStringLiteral("imagePagerDialog")));
        QCOMPARE(pager->currentIndex(), 1);
        // Blue is the last picture, so next stays at 1 and does not wrap around. The left key then
        // goes to 0, and a second press stays there.
        QTest::mouseClick(child(pager, QStringLiteral("nextButton")), Qt::LeftButton);
        QCOMPARE(pager->currentIndex(), 1);
        QTest::keyClick(pager, Qt::Key_Left);
        QCOMPARE(pager->currentIndex(), 0);
        QTest::keyClick(pager, Qt::Key_Left);
        QCOMPARE(pager->currentIndex(), 0);
        QTest::keyClick(pager, Qt::Key_Escape);
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("imagePagerDialog")));
    }

    // The second row runs the dialog against the real camera service, so the notice is also
    // checked with the true module.
    void withoutACameraTheDialogSaysSo_data()
    {
        QTest::addColumn<bool>("systemCameras");
        QTest::newRow("scripted") << false;
        QTest::newRow("this workstation") << true;
    }
    void withoutACameraTheDialogSaysSo()
    {
        QFETCH(bool, systemCameras);
        // The notice is expected only for an empty camera list, so the real service is asked first
        // and the row skipped if it lists a camera.
        if (systemCameras && !systemCameraService()->availableCameras().isEmpty())
            QSKIP("this workstation has a camera");
        auto outcome = start(systemCameras ? systemCameraService() : m_cameras);
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QTest::mouseClick(child(dialog, QStringLiteral("takePhotosButton")), Qt::LeftButton);
        auto *notice = child<QLabel>(dialog, QStringLiteral("cameraNoticeLabel"));
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("An diesem Arbeitsplatz ist keine Kamera angeschlossen."));
        QVERIFY(!shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        QVERIFY(cards(dialog).isEmpty());
        QVERIFY(m_cameras->opened.isEmpty());
    }

    // A missing module must show the user text carried by ModuleUnavailable and not the loader's
    // reason. A camera that is gone shows the dialog's own sentence in place of the CameraError
    // text.
    void aCameraOutOfReachIsSaidInTheDialog_data()
    {
        QTest::addColumn<FakeCameraService::Fault>("fault");
        QTest::addColumn<QString>("notice");
        const QString missingModule = QString::fromUtf8(FakeCameraService::missingModuleText);
        QTest::newRow("module missing when listing")
            << FakeCameraService::Fault::moduleMissingWhenListing << missingModule;
        QTest::newRow("module missing when opening")
            << FakeCameraService::Fault::moduleMissingWhenOpening << missingModule;
        QTest::newRow("camera gone when opening")
            << FakeCameraService::Fault::cameraGone << QStringLiteral("Die Kamera konnte nicht geöffnet werden.");
    }
    void aCameraOutOfReachIsSaidInTheDialog()
    {
        QFETCH(FakeCameraService::Fault, fault);
        QFETCH(QString, notice);
        // The camera is listed in all rows but one: with moduleMissingWhenListing the listing
        // throws before this list is returned.
        m_cameras->cameras = {{QStringLiteral("cam0"), QStringLiteral("USB Kamera")}};
        m_cameras->fault = fault;
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QTest::mouseClick(child(dialog, QStringLiteral("takePhotosButton")), Qt::LeftButton);
        auto *label = child<QLabel>(dialog, QStringLiteral("cameraNoticeLabel"));
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->text(), notice);
        QVERIFY(!shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        // The button has to come back after the failure so that the user can try again.
        QTRY_VERIFY(child(dialog, QStringLiteral("takePhotosButton"))->isEnabled());
        QVERIFY(cards(dialog).isEmpty());
        QVERIFY(m_cameras->opened.isEmpty());
    }

    void photosTakenAreAddedWhenDone()
    {
        // With a single camera the capture dialog opens straight away, without the choice dialog.
        m_cameras->cameras = {{QStringLiteral("cam0"), QStringLiteral("USB Kamera")}};
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QTest::mouseClick(child(dialog, QStringLiteral("takePhotosButton")), Qt::LeftButton);
        QTRY_VERIFY(shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        QWidget *capture = shownTopLevel(QStringLiteral("cameraCaptureDialog"));
        auto *shutter = child(capture, QStringLiteral("shutterButton"));
        // The fake reports readiness from the event loop, so the shutter is not usable right after
        // the dialog appears.
        QTRY_VERIFY(shutter->isEnabled());

        QTest::mouseClick(shutter, Qt::LeftButton);
        auto *body = child<CameraCaptureBody>(capture, QStringLiteral("cameraCaptureBody"));
        // Checked without waiting, so the flash must begin with the click itself.
        QVERIFY(body->isFlashing());
        QTRY_COMPARE(body->photos().size(), 1);
        // Also checked without waiting: once the photo is counted, the flash must already be over.
        QVERIFY(!body->isFlashing());
        // A click on a disabled button does nothing, so without this wait the second photo could
        // be lost and the count would stay at 1.
        QTRY_VERIFY(shutter->isEnabled());
        QTest::mouseClick(shutter, Qt::LeftButton);
        QTRY_COMPARE(body->photos().size(), 2);

        QTest::mouseClick(child(capture, QStringLiteral("doneButton")), Qt::LeftButton);
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        QTRY_COMPARE(cards(dialog).size(), 2);
        // One session was opened for both photos, and it must be destroyed once the capture dialog
        // has closed.
        QCOMPARE(m_cameras->released, 1);

        QTest::mouseClick(child(dialog, QStringLiteral("addImagesButton")), Qt::LeftButton);
        QTRY_VERIFY(outcome->value.has_value());
        QCOMPARE(*outcome->value, (QList<QByteArray>{"photo 1", "photo 2"}));
    }

    // Escape discards photos, unlike the done button, but must still release the camera.
    void closingTheCaptureKeepsNoPhotos()
    {
        m_cameras->cameras = {{QStringLiteral("cam0"), QStringLiteral("USB Kamera")}};
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QTest::mouseClick(child(dialog, QStringLiteral("takePhotosButton")), Qt::LeftButton);
        QTRY_VERIFY(shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        QWidget *capture = shownTopLevel(QStringLiteral("cameraCaptureDialog"));
        auto *shutter = child(capture, QStringLiteral("shutterButton"));
        QTRY_VERIFY(shutter->isEnabled());
        QTest::mouseClick(shutter, Qt::LeftButton);
        // Waits until a photo exists; otherwise the empty card list below would prove nothing
        // about discarding.
        QTRY_COMPARE(child<CameraCaptureBody>(capture, QStringLiteral("cameraCaptureBody"))->photos().size(), 1);

        QTest::keyClick(capture, Qt::Key_Escape);
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        QTRY_VERIFY(child(dialog, QStringLiteral("takePhotosButton"))->isEnabled());
        QVERIFY(cards(dialog).isEmpty());
        QCOMPARE(m_cameras->released, 1);
    }

    void aCameraThatFailedToStartIsNeverUsed()
    {
        m_cameras->cameras = {{QStringLiteral("cam0"), QStringLiteral("USB Kamera")}};
        m_cameras->start = FakeCameraSession::Start::fails;
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));
        QTest::mouseClick(child(dialog, QStringLiteral("takePhotosButton")), Qt::LeftButton);
        QTRY_VERIFY(shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        QWidget *capture = shownTopLevel(QStringLiteral("cameraCaptureDialog"));
        auto *status = child<QLabel>(capture, QStringLiteral("cameraStatusLabel"));
        // The text joins the dialog's own sentence with the reason that the fake passes to
        // reportFailure().
        QTRY_COMPARE(status->text(), QStringLiteral("Die Kamera konnte nicht gestartet werden: Zugriff verweigert"));
        QVERIFY(status->isVisible());
        auto *shutter = child(capture, QStringLiteral("shutterButton"));
        QVERIFY(!shutter->isEnabled());
        // Clicks the disabled shutter on purpose: the capture counter must stay at 0, so no
        // request reaches the failed session.
        QTest::mouseClick(shutter, Qt::LeftButton);
        QCOMPARE(m_cameras->captures, 0);

        // Done without any photo closes the capture and adds no card.
        QTest::mouseClick(child(capture, QStringLiteral("doneButton")), Qt::LeftButton);
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        QTRY_VERIFY(child(dialog, QStringLiteral("takePhotosButton"))->isEnabled());
        QVERIFY(cards(dialog).isEmpty());
    }

    // The part in angle brackets and the space before it are cut from the label: "Logi Webcam
    // <usb-1>" is offered as "Logi Webcam".
    void severalCamerasAreOfferedByTheirShortNames()
    {
        m_cameras->cameras = {{QStringLiteral("cam0"), QStringLiteral("Integrated Camera <usb-0000:00:14.0-6>")},
                              {QStringLiteral("cam1"), QStringLiteral("Logi Webcam <usb-1>")}};
        auto outcome = start();
        QWidget *dialog = shownTopLevel(QStringLiteral("imageDialog"));

        QTest::mouseClick(child(dialog, QStringLiteral("takePhotosButton")), Qt::LeftButton);
        QTRY_VERIFY(shownTopLevel(QStringLiteral("cameraChoiceDialog")));
        QWidget *choice = shownTopLevel(QStringLiteral("cameraChoiceDialog"));
        const auto buttons = choice->findChildren<QAbstractButton *>(QStringLiteral("cameraChoiceButton"));
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("Integrated Camera"));
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("Logi Webcam"));

        // Closing the choice takes no photos and opens no camera.
        QTest::keyClick(choice, Qt::Key_Escape);
        QTRY_VERIFY(child(dialog, QStringLiteral("takePhotosButton"))->isEnabled());
        QVERIFY(m_cameras->opened.isEmpty());

        QTest::mouseClick(child(dialog, QStringLiteral("takePhotosButton")), Qt::LeftButton);
        QTRY_VERIFY(shownTopLevel(QStringLiteral("cameraChoiceDialog")));
        // The first choice dialog was closed, so its pointer must not be reused; the new one is
        // looked up by name.
        choice = shownTopLevel(QStringLiteral("cameraChoiceDialog"));
        QTest::mouseClick(choice->findChildren<QAbstractButton *>(QStringLiteral("cameraChoiceButton")).at(1),
                          Qt::LeftButton);
        QTRY_VERIFY(shownTopLevel(QStringLiteral("cameraCaptureDialog")));
        // Exactly one camera was opened, the second of the list, which matches the clicked button
        // at index 1. The capture dialog is still open here and is closed by cleanup().
        QCOMPARE(m_cameras->opened, QList<CameraInfo>{m_cameras->cameras.at(1)});
    }

private:
    // Shows the dialog and returns at once with the outcome that keep() will fill. Tests look for
    // the dialog right after this call without waiting, so it has to be visible before the
    // coroutine first suspends. Without an argument the fake cameras are used.
    std::shared_ptr<Outcome<QList<QByteArray>>> start(std::shared_ptr<CameraService> cameras = {})
    {
        auto outcome = std::make_shared<Outcome<QList<QByteArray>>>();
        ImageSources sources{.dialogs = m_dialogs.get(), .cameras = cameras ? cameras : m_cameras};
        keep(showImageDialog(m_window.get(), sources), outcome);
        return outcome;
    }

    std::unique_ptr<QWidget> m_window;
    // Handed to the dialog as a raw pointer, so it must stay alive until the dialog has finished.
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::shared_ptr<FakeCameraService> m_cameras;
};

MORVANTIS_TEST(ImageDialogTest)
#include "image_dialog_test.moc"
