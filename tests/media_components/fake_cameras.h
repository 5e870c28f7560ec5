/*
 * Replaces camera hardware with a scripted service and sessions so that dialogs can be driven
 * through success and failure. A test sets the service's public fields before the dialog asks for
 * cameras; listing and opening then either throw the chosen fault or answer from those fields.
 * Sessions write their counts back through pointers into the service, so the service has to
 * outlive the sessions it hands out.
 */
#pragma once

#include <QLabel>
#include <QList>
#include <QTimer>

#include "core/modules/module_loader.h"
#include "media_components/camera/camera_service.h"

// A camera that starts as scripted and hands out numbered photos, recording what it was asked.
class FakeCameraSession : public CameraSession {
public:
    // With silent, start() reports neither readiness nor failure.
    enum class Start { ready, fails, silent };

    FakeCameraSession(Start start, int *captures, int *released)
        : m_start(start)
        , m_captures(captures)
        , m_released(released)
    {
    }
    // Counting in the destructor lets a test see that the session's owner really let go of it.
    ~FakeCameraSession() override { ++*m_released; }

    // The session is the timer's context object, so destroying it before the event loop runs drops
    // the pending report.
    void start() override
    {
        // Cameras report asynchronously; so does this one.
        QTimer::singleShot(0, this, [this] {
            if (m_start == Start::ready)
                reportReady();
            else if (m_start == Start::fails)
                reportFailure(QStringLiteral("Zugriff verweigert"));
        });
    }

    QWidget *createPreview(QWidget *parent) override
    {
        auto *preview = new QLabel(QStringLiteral("Vorschau"), parent);
        preview->setObjectName(QStringLiteral("fakePreview"));
        preview->setAlignment(Qt::AlignCenter);
        preview->setStyleSheet(QStringLiteral("background: #3b6ea5; color: white; font-size: 28px;"));
        return preview;
    }

    // Emits within the call itself. The counter is raised first, so the first photo reads "photo
    // 1".
    void capture() override
    {
        ++*m_captures;
        Q_EMIT photoTaken(QByteArray("photo ") + QByteArray::number(*m_captures));
    }

private:
    Start m_start;
    int *m_captures;
    int *m_released;
};

class FakeCameraService : public CameraService {
public:
    // What goes wrong on the way to a camera.
    enum class Fault { none, moduleMissingWhenListing, moduleMissingWhenOpening, cameraGone };
    static constexpr char missingModuleText[] = "Ein Programmteil (Kamera) fehlt.";
    // The loader's own words, which stay in the log.
    static constexpr char loaderReasonText[] = "libmorvantis_camera.so: cannot open shared object file";

    QList<CameraInfo> cameras;
    Fault fault = Fault::none;
    FakeCameraSession::Start start = FakeCameraSession::Start::ready;
    QList<CameraInfo> opened;
    // Shared by the sessions opened here, so photo numbers run on from one session to the next.
    int captures = 0;
    int released = 0;

    QList<CameraInfo> availableCameras() const override
    {
        if (fault == Fault::moduleMissingWhenListing)
            throw ModuleUnavailable(loaderReasonText, QString::fromUtf8(missingModuleText));
        return cameras;
    }
    std::unique_ptr<CameraSession> open(const CameraInfo &camera) override
    {
        if (fault == Fault::moduleMissingWhenOpening)
            throw ModuleUnavailable(loaderReasonText, QString::fromUtf8(missingModuleText));
        if (fault == Fault::cameraGone)
            throw CameraError("camera disappeared");
        // Reached only when no fault applies, so this lists successful opens and not attempts.
        opened.append(camera);
        return std::make_unique<FakeCameraSession>(start, &captures, &released);
    }
};
