/*
 * Checks the camera service against the real module: asking for the service must leave the module
 * unloaded, listing cameras must load it, and opening an id that no camera has must throw
 * CameraError.
 */
#include <QTest>

#include "core/modules/module_loader.h"
#include "media_components/camera/camera_module.h"
#include "media_components/camera/camera_service.h"
#include "support/test_main.h"

// The workstation's cameras through the real camera module, loaded from beside this executable as the
// program loads it.
class CameraServiceTest : public QObject {
    Q_OBJECT

private:
    // Read before the first test runs, because a module already loaded in this process would make
    // the lazy-loading check meaningless.
    bool m_loadedBefore = false;

private Q_SLOTS:
    void initTestCase() { m_loadedBefore = isModuleLoaded(cameraModule); }

    void theModuleWaitsUntilTheCamerasAreListed()
    {
        if (m_loadedBefore)
            QSKIP("another test of this process reached the cameras first");
        const std::shared_ptr<CameraService> cameras = systemCameraService();
        QVERIFY(!isModuleLoaded(cameraModule));
        const QList<CameraInfo> listed = cameras->availableCameras();
        QVERIFY(isModuleLoaded(cameraModule));
        // An empty list passes as well, so a machine without cameras does not fail here.
        for (const CameraInfo &camera : listed)
            QVERIFY(!camera.id.isEmpty());
    }

    void aCameraNoLongerConnectedCannotBeOpened()
    {
        try {
            systemCameraService()->open(
                CameraInfo{.id = QStringLiteral("no-such-camera"), .description = QStringLiteral("USB Kamera")});
            QFAIL("opened");
        } catch (const CameraError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("camera disappeared"));
        }
    }
};

MORVANTIS_TEST(CameraServiceTest)
#include "camera_service_test.moc"
