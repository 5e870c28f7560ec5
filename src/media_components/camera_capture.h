#pragma once

#include <memory>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include "media_components/camera/camera_service.h"

class ImageCard;
class MediaButton;
class QHBoxLayout;
class QLabel;
class QGraphicsOpacityEffect;

struct CameraCaptureResult {
    QList<QByteArray> photos;
    // Said to the user in place of photos: no camera on this workstation, or none the program can
    // reach. Empty otherwise.
    QString notice;
};

// Lets the user choose a camera when there are several, then takes photos with it until "done".
// Closing the capture in any other way gives no photos, even when some were taken.
QCoro::Task<CameraCaptureResult> runCameraCapture(QWidget *context, std::shared_ptr<CameraService> cameras);

// The live picture with the strip of photos taken, the shutter and the done button. The shutter
// works only once the camera reported ready; a camera that failed is never asked for a photo.
class CameraCaptureBody : public QWidget {
    Q_OBJECT

public:
    explicit CameraCaptureBody(CameraSession *session, QWidget *parent = nullptr);

    const QList<QByteArray> &photos() const { return m_photos; }
    bool isFlashing() const { return m_flashing; }

Q_SIGNALS:
    void doneRequested();
    void closeRequested();

private:
    void onReady();
    void onFailed(const QString &message);
    void takePhoto();
    void onPhotoTaken(const QByteArray &bytes);
    void onCaptureFailed(const QString &message);
    void endFlash();
    void rebuildStrip();

    CameraSession *m_session;
    QList<QByteArray> m_photos;
    bool m_flashing = false;
    bool m_waitingForPhoto = false;
    bool m_rebuildPending = false;
    QElapsedTimer m_shutterClock;
    QWidget *m_previewFrame = nullptr;
    QWidget *m_preview = nullptr;
    QGraphicsOpacityEffect *m_previewOpacity = nullptr;
    QLabel *m_statusLabel = nullptr;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_stripLayout = nullptr;
    MediaButton *m_shutterButton = nullptr;
    MediaButton *m_doneButton = nullptr;
};

// The camera's name as offered for choice: everything before the first "<".
QString cameraDisplayName(const CameraInfo &camera);
