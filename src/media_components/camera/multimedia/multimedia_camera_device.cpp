/*
 * Implements the camera module on Qt Multimedia: one exported function lists the video inputs, the
 * other opens one of them by id. The opened device joins camera and image capture in a capture
 * session and turns their signals into calls on the listener, which must outlive it. Readiness
 * depends on both parts, so a change in either one leads to the same check.
 */
#include <type_traits>

#include <QCamera>
#include <QCameraDevice>
#include <QDebug>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoWidget>

#include "media_components/camera/camera_module.h"

namespace {

// The error as QDebug writes it ("QCamera::CameraError"), for the program's log.
QString errorName(QCamera::Error error)
{
    QString name;
    QDebug(&name).nospace().noquote() << error;
    // QDebug leaves a space after the enum whatever the setting.
    return name.trimmed();
}

class MultimediaCameraDevice : public CameraDevice {
public:
    MultimediaCameraDevice(const QCameraDevice &device, CameraDeviceListener &listener)
        : m_listener(listener)
        , m_camera(device)
    {
        m_session.setCamera(&m_camera);
        m_session.setImageCapture(&m_imageCapture);
        QObject::connect(&m_camera, &QCamera::errorOccurred, &m_camera,
                         [this](QCamera::Error error, const QString &description) {
                             if (error == QCamera::NoError)
                                 return;
                             // Qt has no separate code for a refused access, so the description
                             // decides: "Access Denied" counts as denied, whatever its letter
                             // case.
                             const bool denied = error == QCamera::CameraError &&
                                                 description.contains(QStringLiteral("denied"), Qt::CaseInsensitive);
                             m_listener.cameraFailed(description, errorName(error), denied);
                         });
        QObject::connect(&m_camera, &QCamera::activeChanged, &m_camera, [this](bool) { updateReady(); });
        QObject::connect(&m_imageCapture, &QImageCapture::readyForCaptureChanged, &m_imageCapture,
                         [this](bool) { updateReady(); });
        QObject::connect(&m_imageCapture, &QImageCapture::imageCaptured, &m_imageCapture,
                         [this](int, const QImage &image) { m_listener.photoCaptured(image); });
        QObject::connect(
            &m_imageCapture, &QImageCapture::errorOccurred, &m_imageCapture,
            [this](int, QImageCapture::Error, const QString &message) { m_listener.photoFailed(message); });
    }

    void start() override { m_camera.start(); }

    QWidget *createPreview(QWidget *parent) override
    {
        auto *preview = new QVideoWidget(parent);
        preview->setAspectRatioMode(Qt::KeepAspectRatio);
        m_session.setVideoOutput(preview);
        return preview;
    }

    // QImageCapture answers a request with its id, or with -1 when it cannot capture.
    bool capture() override { return m_imageCapture.capture() >= 0; }

    QString captureErrorString() const override { return m_imageCapture.errorString(); }

private:
    // An active camera may not be able to take a photo yet, and the two signals need not come in a
    // fixed order; whichever comes last completes the condition. Losing readiness reports nothing.
    void updateReady()
    {
        if (m_camera.isActive() && m_imageCapture.isReadyForCapture())
            m_listener.cameraReady();
    }

    CameraDeviceListener &m_listener;
    // Members are destroyed in reverse order, so image capture and session go before the camera
    // they use.
    QCamera m_camera;
    QMediaCaptureSession m_session;
    QImageCapture m_imageCapture;
};

} // namespace

// C linkage keeps the name as written, which is what the symbol text in camera_module.h must
// match.
extern "C" Q_DECL_EXPORT QList<CameraDeviceInfo> morvantisListCameras()
{
    QList<CameraDeviceInfo> cameras;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : devices)
        cameras.append(CameraDeviceInfo{.id = QString::fromUtf8(device.id()), .description = device.description()});
    return cameras;
}

extern "C" Q_DECL_EXPORT std::unique_ptr<CameraDevice> morvantisOpenCamera(const QString &id,
                                                                           CameraDeviceListener &listener)
{
    // The inputs are listed afresh, so a camera unplugged since the listing yields null.
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : devices) {
        if (QString::fromUtf8(device.id()) == id)
            return std::make_unique<MultimediaCameraDevice>(device, listener);
    }
    return nullptr;
}

// The functions are looked up by name, where a wrong signature would go unnoticed; these checks
// stop the build instead.
static_assert(std::is_same_v<decltype(morvantisListCameras), ListCamerasFunction>);
static_assert(std::is_same_v<decltype(morvantisOpenCamera), OpenCameraFunction>);
