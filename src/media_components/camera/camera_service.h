#pragma once

#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

struct CameraInfo {
    QString id;
    QString description;

    bool operator==(const CameraInfo &) const = default;
};

class CameraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One opened camera. It starts on `start()` and reports either `ready` or `failed`, once; a camera
// that failed is never asked for a photo again.
class CameraSession : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    bool isReady() const { return m_ready; }
    bool hasFailed() const { return m_failed; }

    // The live picture; owned by `parent`.
    virtual QWidget *createPreview(QWidget *parent) = 0;

    // Takes one photo; `photoTaken` brings its bytes (JPEG) or `captureFailed` says why not. Only a
    // ready camera takes photos: elsewhere the call reports `captureFailed` at once.
    virtual void capture() = 0;

Q_SIGNALS:
    void ready();
    void failed(const QString &message);
    void photoTaken(const QByteArray &bytes);
    void captureFailed(const QString &message);

protected:
    void reportReady();
    void reportFailure(const QString &message);

private:
    bool m_ready = false;
    bool m_failed = false;
};

// The cameras of the workstation. Tests replace it by a scripted one.
class CameraService {
public:
    virtual ~CameraService() = default;
    // Both throw ModuleUnavailable (core/modules/module_loader.h) when the camera module is missing.
    virtual QList<CameraInfo> availableCameras() const = 0;
    virtual std::unique_ptr<CameraSession> open(const CameraInfo &camera) = 0;
};

// The workstation's cameras through Qt Multimedia, in the camera module (camera_module.h), which is
// loaded when the cameras are first listed or opened.
std::shared_ptr<CameraService> systemCameraService();
