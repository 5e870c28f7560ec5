#pragma once

#include <memory>

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// What the camera module (multimedia/) offers: Qt Multimedia and the sound and video libraries it
// brings are loaded when the cameras are first listed or opened, not at every start of the program.
// The program's CameraSession drives a CameraDevice and hears from it through a CameraDeviceListener.

struct CameraDeviceInfo {
    QString id;
    QString description;
};

// Called on the thread that opened the camera, from its event loop.
class CameraDeviceListener {
public:
    virtual ~CameraDeviceListener() = default;

    // The camera runs and can take a photo; may come again when that changes back and forth.
    virtual void cameraReady() = 0;
    // `errorName` is the Qt Multimedia error as the log shows it; `accessDenied` when the system
    // refused the program the camera.
    virtual void cameraFailed(const QString &description, const QString &errorName, bool accessDenied) = 0;
    virtual void photoCaptured(const QImage &image) = 0;
    virtual void photoFailed(const QString &message) = 0;
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    virtual void start() = 0;
    // The live picture; owned by `parent`.
    virtual QWidget *createPreview(QWidget *parent) = 0;
    // Asks for one photo, which the listener receives; false when it cannot be taken now.
    virtual bool capture() = 0;
    virtual QString captureErrorString() const = 0;
};

inline constexpr char16_t cameraModule[] = u"morvantis_camera_module";

using ListCamerasFunction = QList<CameraDeviceInfo>();
inline constexpr char listCamerasSymbol[] = "morvantisListCameras";

// The camera `id`, reporting to `listener`, which outlives it; null when no such camera is connected.
using OpenCameraFunction = std::unique_ptr<CameraDevice>(const QString &id, CameraDeviceListener &listener);
inline constexpr char openCameraSymbol[] = "morvantisOpenCamera";
