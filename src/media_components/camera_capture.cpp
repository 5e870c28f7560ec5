/*
 * Lets the user take photos with a camera of the workstation and returns them as encoded images,
 * or a notice when no camera can be used. runCameraCapture finds the camera, asks which one when
 * there are several, opens a session and shows CameraCaptureBody in a dialog. The body follows the
 * session's signals: a click on the shutter raises the flash and starts a capture, and the answer
 * ends the flash and, on success, adds a photo to the strip. The session has to outlive the body,
 * whose preview shows its picture.
 */
#include "media_components/camera_capture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/theme.h"
#include "core/logging/developer_log.h"
#include "core/modules/module_loader.h"
#include "core/utils/shown_error.h"
#include "media_components/dialog_header.h"
#include "media_components/image_card.h"
#include "media_components/image_pager_dialog.h"
#include "media_components/media_button.h"

namespace {

constexpr int previewWidth = 640;
// 640 * 9 / 16 is 360 in whole numbers; multiplying first keeps the division exact.
constexpr int previewHeight = previewWidth * 9 / 16;
constexpr int flashMilliseconds = 100;

MediaButton *roundGreyButton(AnyIcon icon, const QString &name, const QString &tip)
{
    auto *button = new MediaButton(icon);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFill(QColor(0xe0, 0xe0, 0xe0));
    button->setForeground(Qt::black);
    // Half of the 56 pixel button size, which makes the button a circle.
    button->setRadius(28);
    button->setIconSize(28);
    button->setFixedButtonSize(56, 56);
    return button;
}

// The list of cameras to choose from; remembers the one chosen.
class CameraChoiceBody : public QWidget {
public:
    CameraChoiceBody(const QList<CameraInfo> &cameras, QDialog *dialog)
    {
        setObjectName(QStringLiteral("cameraChoiceBody"));
        QToolButton *close = nullptr;
        QVBoxLayout *layout = headedDialogColumn(this, QStringLiteral("Kamera auswählen"), &close, 8);
        connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
        for (qsizetype i = 0; i < cameras.size(); ++i) {
            auto *button = new MediaButton(MediaIcon::camera, cameraDisplayName(cameras.at(i)), this);
            button->setObjectName(QStringLiteral("cameraChoiceButton"));
            button->setMinimumWidth(360);
            connect(button, &MediaButton::clicked, dialog, [this, dialog, i, camera = cameras.at(i)] {
                qCDebug(developerLog) << "selecting " << camera.description;
                // The position is kept rather than the camera, because the caller picks from its
                // own list by index.
                chosen = int(i);
                dialog->accept();
            });
            layout->addWidget(button);
        }
    }

    // Stays -1 when the dialog is closed without a choice, which the caller reads as cancelled.
    int chosen = -1;
};

} // namespace

QString cameraDisplayName(const CameraInfo &camera)
{
    // Cuts the description at the first '<': "HD Cam <usb-1>" becomes "HD Cam". A description
    // without one is kept whole apart from surrounding blanks.
    return camera.description.section(u'<', 0, 0).trimmed();
}

CameraCaptureBody::CameraCaptureBody(CameraSession *session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("cameraCaptureBody"));
    QToolButton *close = nullptr;
    QVBoxLayout *layout = headedDialogColumn(this, QStringLiteral("Bilder hochladen / aufnehmen"), &close);
    connect(close, &QToolButton::clicked, this, &CameraCaptureBody::closeRequested);
    layout->addSpacing(15);

    // White behind the picture: while the shutter flashes, a half-transparent white veil lies over it.
    m_previewFrame = new QWidget(this);
    m_previewFrame->setObjectName(QStringLiteral("cameraPreview"));
    m_previewFrame->setFixedSize(previewWidth, previewHeight);
    m_previewFrame->setAutoFillBackground(true);
    QPalette black = m_previewFrame->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_previewFrame->setPalette(black);
    m_preview = session->createPreview(m_previewFrame);
    m_preview->setGeometry(m_previewFrame->rect());
    // Created after the preview, so it is stacked above it; hidden until the shutter is pressed.
    auto *flash = new QWidget(m_previewFrame);
    flash->setObjectName(QStringLiteral("flashOverlay"));
    flash->setGeometry(m_previewFrame->rect());
    flash->setAutoFillBackground(true);
    QPalette white = flash->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255, 128));
    flash->setPalette(white);
    flash->hide();
    m_statusLabel = new QLabel(QStringLiteral("Die Kamera wird gestartet..."), m_previewFrame);
    m_statusLabel->setObjectName(QStringLiteral("cameraStatusLabel"));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 120); padding: 12px;"));
    m_statusLabel->setGeometry(m_previewFrame->rect());
    layout->addWidget(m_previewFrame, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto *stripScroll = new QScrollArea(this);
    stripScroll->setObjectName(QStringLiteral("photoStrip"));
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setWidgetResizable(true);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setFixedSize(previewWidth, ImageCard::cardHeight + 20);
    stripScroll->viewport()->setAutoFillBackground(false);
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("photoStripContents"));
    m_strip->setAttribute(Qt::WA_TranslucentBackground);
    m_strip->setStyleSheet(QStringLiteral("#photoStripContents { background: transparent; }"));
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(10);
    // The stretch stays the last item: it pushes the cards to the left, and rebuildStrip counts on
    // it.
    m_stripLayout->addStretch();
    stripScroll->setWidget(m_strip);
    layout->addWidget(stripScroll, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch();
    m_shutterButton = roundGreyButton(MediaIcon::camera, QStringLiteral("shutterButton"), QStringLiteral("Foto"));
    m_doneButton = roundGreyButton(IconKind::check, QStringLiteral("doneButton"), QStringLiteral("Fertig"));
    // Stays off until onReady, since the session takes no photo before that.
    m_shutterButton->setEnabled(false);
    buttons->addWidget(m_shutterButton);
    buttons->addWidget(m_doneButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(10);

    connect(m_shutterButton, &MediaButton::clicked, this, &CameraCaptureBody::takePhoto);
    connect(m_doneButton, &MediaButton::clicked, this, &CameraCaptureBody::doneRequested);
    connect(session, &CameraSession::ready, this, &CameraCaptureBody::onReady);
    connect(session, &CameraSession::failed, this, &CameraCaptureBody::onFailed);
    connect(session, &CameraSession::photoTaken, this, &CameraCaptureBody::onPhotoTaken);
    connect(session, &CameraSession::captureFailed, this, &CameraCaptureBody::onCaptureFailed);
    // The session may have reported before these connections existed, and those signals do not
    // come again, so its present state is applied here. The failure text is not kept by the
    // session, so the message then goes without a reason.
    if (session->hasFailed())
        onFailed(QString());
    else if (session->isReady())
        onReady();
}

void CameraCaptureBody::onReady()
{
    m_statusLabel->hide();
    m_shutterButton->setEnabled(!m_waitingForPhoto);
}

void CameraCaptureBody::onFailed(const QString &message)
{
    m_shutterButton->setEnabled(false);
    m_preview->hide();
    m_statusLabel->setText(message.isEmpty() ? QStringLiteral("Die Kamera konnte nicht gestartet werden.")
                                             : QStringLiteral("Die Kamera konnte nicht gestartet werden: ") + message);
    // A camera may fail after it was ready, when onReady has already hidden the label; raising it
    // puts it above the flash.
    m_statusLabel->show();
    m_statusLabel->raise();
}

void CameraCaptureBody::takePhoto()
{
    if (m_waitingForPhoto || !m_session->isReady() || m_session->hasFailed())
        return;
    // Set before capture is called, because the session may report captureFailed during that call
    // and onCaptureFailed ignores reports when no photo is awaited.
    m_waitingForPhoto = true;
    m_flashing = true;
    m_shutterButton->setEnabled(false);
    m_previewFrame->findChild<QWidget *>(QStringLiteral("flashOverlay"))->show();
    m_previewFrame->findChild<QWidget *>(QStringLiteral("flashOverlay"))->raise();
    m_shutterClock.start();
    m_session->capture();
}

// Adds the photo once the flash has been up long enough: an answer after 30 ms waits another 70,
// one after 250 ms waits 0 and is handled from the event loop. Until then the body keeps waiting,
// so the shutter stays off. The timer is bound to this body and is dropped with it.
void CameraCaptureBody::onPhotoTaken(const QByteArray &bytes)
{
    if (!m_waitingForPhoto)
        return;
    // The flash stays up for at least its 100 ms, however fast the camera answered.
    QTimer::singleShot(std::max<qint64>(0, flashMilliseconds - m_shutterClock.elapsed()), this, [this, bytes] {
        m_photos.append(bytes);
        rebuildStrip();
        endFlash();
    });
}

void CameraCaptureBody::onCaptureFailed(const QString &message)
{
    if (!m_waitingForPhoto)
        return;
    qCDebug(developerLog) << "capture failed" << message;
    // A failed capture has nothing to add, so the flash ends without the minimum time.
    endFlash();
}

void CameraCaptureBody::endFlash()
{
    m_waitingForPhoto = false;
    m_flashing = false;
    m_previewFrame->findChild<QWidget *>(QStringLiteral("flashOverlay"))->hide();
    // The camera may have failed while the photo was pending; the shutter then stays off.
    m_shutterButton->setEnabled(m_session->isReady() && !m_session->hasFailed());
}

// Builds the strip anew from m_photos, because the cards hold their photo's position and a removal
// shifts the later ones. An empty list leaves just the stretch.
void CameraCaptureBody::rebuildStrip()
{
    m_rebuildPending = false;
    while (m_stripLayout->count() > 1) {
        QLayoutItem *item = m_stripLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < m_photos.size(); ++i) {
        auto *card = new ImageCard(m_photos.at(i), m_strip);
        // The card must not be deleted while its own signal is being handled, so the rebuild waits
        // for the event loop. Until then the positions held by later cards are stale: with three
        // photos, removing position 1 leaves the card of position 2 pointing past the end, so
        // further removals are ignored.
        connect(card, &ImageCard::deleteRequested, this, [this, i] {
            if (m_rebuildPending)
                return;
            m_rebuildPending = true;
            m_photos.removeAt(i);
            QTimer::singleShot(0, this, &CameraCaptureBody::rebuildStrip);
        });
        connect(card, &ImageCard::opened, this, [this, i] { showImagePager(window(), m_photos, int(i)); });
        // Position i lies before the stretch, so the cards keep the order of the photos.
        m_stripLayout->insertWidget(int(i), card);
    }
}

QCoro::Task<CameraCaptureResult> runCameraCapture(QWidget *context, std::shared_ptr<CameraService> cameras)
{
    // The context may be destroyed while the choice dialog is open; this pointer turns null then,
    // and the run ends without a notice.
    QPointer<QWidget> watched = context;
    QList<CameraInfo> available;
    try {
        available = cameras->availableCameras();
    } catch (const ModuleUnavailable &error) {
        co_return CameraCaptureResult{.photos = {}, .notice = shownErrorText(error)};
    }
    {
        QStringList names;
        for (const CameraInfo &camera : available)
            names.append(camera.description);
        qCDebug(developerLog) << "cameras" << names;
    }

    if (available.isEmpty())
        co_return CameraCaptureResult{
            .photos = {}, .notice = QStringLiteral("An diesem Arbeitsplatz ist keine Kamera angeschlossen.")};

    CameraInfo selected;
    if (available.size() > 1) {
        qCDebug(developerLog) << "multiple Cameras";
        if (!watched)
            co_return CameraCaptureResult{};
        auto *dialog = new CustomDialog(nullptr, watched);
        auto *body = new CameraChoiceBody(available, dialog);
        dialog->layout()->addWidget(body);
        dialog->setObjectName(QStringLiteral("cameraChoiceDialog"));
        QPointer<CameraChoiceBody> choice = body;
        dialog->open();
        co_await dialogFinished(dialog);
        // The body may be gone with its dialog by the time the wait ends; that counts as no
        // choice.
        const int chosen = choice ? choice->chosen : -1;
        if (dialog)
            dialog->deleteLater();
        if (chosen < 0)
            co_return CameraCaptureResult{};
        selected = available.at(chosen);
    } else {
        qCDebug(developerLog) << "singular Camera";
        selected = available.constFirst();
    }

    if (!watched)
        co_return CameraCaptureResult{};
    std::unique_ptr<CameraSession> session;
    try {
        // The camera can be unplugged between the listing and this call, which arrives as
        // CameraError.
        session = cameras->open(selected);
    } catch (const CameraError &error) {
        qCDebug(developerLog) << error.what();
        co_return CameraCaptureResult{.photos = {},
                                      .notice = QStringLiteral("Die Kamera konnte nicht geöffnet werden.")};
    } catch (const ModuleUnavailable &error) {
        co_return CameraCaptureResult{.photos = {}, .notice = shownErrorText(error)};
    }

    auto *body = new CameraCaptureBody(session.get());
    QPointer<CustomDialog> dialog = new CustomDialog(body, watched);
    dialog->setObjectName(QStringLiteral("cameraCaptureDialog"));
    // Holds the result outside the body, which is gone when the result is returned. It stays empty
    // unless doneRequested came, so closing the dialog discards the photos.
    auto photos = std::make_shared<QList<QByteArray>>();
    QObject::connect(body, &CameraCaptureBody::doneRequested, dialog, [dialog, body, photos] {
        *photos = body->photos();
        dialog->accept();
    });
    QObject::connect(body, &CameraCaptureBody::closeRequested, dialog, &QDialog::reject);
    // The body connected to the session in its constructor, so a report made during the start
    // reaches it.
    session->start();
    dialog->open();
    co_await dialogFinished(dialog);
    // With deleteLater the preview could outlive the session, which is released just below.
    if (dialog)
        delete dialog.data();
    // The preview belonged to the dialog; the camera is released only after it.
    session.reset();
    co_return CameraCaptureResult{.photos = *photos, .notice = {}};
}
