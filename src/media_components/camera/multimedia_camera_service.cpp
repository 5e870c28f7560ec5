/*
 * Connects the program to the camera module: the service looks up the module's functions by name
 * when cameras are listed or opened, and wraps an opened device in a session. The session is also
 * the device's listener and passes its reports on as CameraSession signals, with photos encoded as
 * JPEG on the way. A session must be opened successfully before its other methods are called,
 * since they reach straight for the device.
 */
#include <QBuffer>

#include "core/logging/developer_log.h"
#include "core/modules/module_loader.h"
#include "media_components/camera/camera_module.h"
#include "media_components/camera/camera_service.h"

namespace {

class MultimediaCameraSession : public CameraSession, private CameraDeviceListener {
public:
    ~MultimediaCameraSession() override
    {
        // The camera may still report while it stops; this session must be whole to hear it.
        m_device.reset();
    }

    // False when the camera is no longer connected.
    bool open(OpenCameraFunction *openCamera, const QString &id)
    {
        m_device = openCamera(id, *this);
        return m_device != nullptr;
    }

    void start() override { m_device->start(); }

    QWidget *createPreview(QWidget *parent) override { return m_device->createPreview(parent); }

    void capture() override
    {
        // A camera that is not ready is not asked at all. Both refusals are reported during this
        // call, so the caller must be prepared for captureFailed before capture returns.
        if (!isReady() || !m_device->capture())
            Q_EMIT captureFailed(m_device->captureErrorString());
    }

private:
    // The device may report readiness repeatedly; reportReady passes on the first one.
    void cameraReady() override { reportReady(); }

    void cameraFailed(const QString &description, const QString &errorName, bool accessDenied) override
    {
        if (accessDenied)
            qCDebug(developerLog) << "No Camera access";
        else
            qCDebug(developerLog) << description << qPrintable(errorName);
        reportFailure(description);
    }

    void photoCaptured(const QImage &image) override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoded straight into memory at quality 90 of 100.
        image.save(&buffer, "JPG", 90);
        Q_EMIT photoTaken(bytes);
    }

    void photoFailed(const QString &message) override { Q_EMIT captureFailed(message); }

    std::unique_ptr<CameraDevice> m_device;
};

// Loads the camera module only when the cameras are first listed or opened.
class MultimediaCameraService : public CameraService {
public:
    QList<CameraInfo> availableCameras() const override
    {
        QList<CameraInfo> cameras;
        const QList<CameraDeviceInfo> devices = moduleFunction<ListCamerasFunction>(cameraModule, listCamerasSymbol)();
        for (const CameraDeviceInfo &device : devices)
            cameras.append(CameraInfo{.id = device.id, .description = device.description});
        return cameras;
    }

    std::unique_ptr<CameraSession> open(const CameraInfo &camera) override
    {
        // Looked up first, so a missing module ends the call before a session exists.
        auto *openCamera = moduleFunction<OpenCameraFunction>(cameraModule, openCameraSymbol);
        auto session = std::make_unique<MultimediaCameraSession>();
        if (!session->open(openCamera, camera.id))
            throw CameraError("camera disappeared");
        return session;
    }
};

} // namespace

std::shared_ptr<CameraService> systemCameraService()
{
    // One service is created at the first call and shared by later callers.
    static const std::shared_ptr<CameraService> service = std::make_shared<MultimediaCameraService>();
    return service;
}
