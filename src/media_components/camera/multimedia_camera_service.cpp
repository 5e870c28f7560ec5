#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoWidget>

#include "core/logging/developer_log.h"
#include "media_components/camera/camera_service.h"

namespace {

class MultimediaCameraSession : public CameraSession {
public:
    explicit MultimediaCameraSession(const QCameraDevice &device)
        : m_camera(device)
    {
        m_session.setCamera(&m_camera);
        m_session.setImageCapture(&m_imageCapture);
        connect(&m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &description) {
            if (error == QCamera::NoError)
                return;
            if (error == QCamera::CameraError && description.contains(QStringLiteral("denied"), Qt::CaseInsensitive))
                qCDebug(developerLog) << "No Camera access";
            else
                qCDebug(developerLog) << description << error;
            reportFailure(description);
        });
        connect(&m_camera, &QCamera::activeChanged, this, [this](bool) { updateReady(); });
        connect(&m_imageCapture, &QImageCapture::readyForCaptureChanged, this, [this](bool) { updateReady(); });
        connect(&m_imageCapture, &QImageCapture::imageCaptured, this, [this](int, const QImage &image) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG", 90);
            Q_EMIT photoTaken(bytes);
        });
        connect(&m_imageCapture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString &message) { Q_EMIT captureFailed(message); });
    }

    void start() override { m_camera.start(); }

    QWidget *createPreview(QWidget *parent) override
    {
        auto *preview = new QVideoWidget(parent);
        preview->setAspectRatioMode(Qt::KeepAspectRatio);
        m_session.setVideoOutput(preview);
        return preview;
    }

    void capture() override
    {
        if (!isReady() || m_imageCapture.capture() < 0)
            Q_EMIT captureFailed(m_imageCapture.errorString());
    }

private:
    void updateReady()
    {
        if (m_camera.isActive() && m_imageCapture.isReadyForCapture())
            reportReady();
    }

    QCamera m_camera;
    QMediaCaptureSession m_session;
    QImageCapture m_imageCapture;
};

class MultimediaCameraService : public CameraService {
public:
    QList<CameraInfo> availableCameras() const override
    {
        QList<CameraInfo> cameras;
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        for (const QCameraDevice &device : devices)
            cameras.append(CameraInfo{.id = QString::fromUtf8(device.id()), .description = device.description()});
        return cameras;
    }

    std::unique_ptr<CameraSession> open(const CameraInfo &camera) override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        for (const QCameraDevice &device : devices) {
            if (QString::fromUtf8(device.id()) == camera.id)
                return std::make_unique<MultimediaCameraSession>(device);
        }
        throw CameraError("camera disappeared");
    }
};

} // namespace

std::shared_ptr<CameraService> systemCameraService()
{
    static const std::shared_ptr<CameraService> service = std::make_shared<MultimediaCameraService>();
    return service;
}
