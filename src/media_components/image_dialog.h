#pragma once

#include <memory>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSize>
#include <QWidget>

#include "media_components/camera/camera_service.h"

class DialogService;
class MediaButton;
class QGridLayout;
class QLabel;
class QScrollArea;

// Where the collecting dialog gets its files and photos from.
struct ImageSources {
    DialogService *dialogs = nullptr; // the file picker
    std::shared_ptr<CameraService> cameras = systemCameraService();
};

struct CollectingGridGeometry {
    int width = 0;
    int height = 0;
    int columns = 1;

    bool operator==(const CollectingGridGeometry &) const = default;
};

// The grid of collected entries for a window of `screen` size: 600 wide on windows wider than 700,
// else the width less 100; 0.9 x the height less 465 high (never less than one row of cards); as many
// columns as 150 fits whole into the width.
CollectingGridGeometry collectingGridGeometry(QSize screen);

// Lets the user collect pictures and PDF files from files and the camera. Completes with their bytes
// in the order collected once the dialog has closed, whichever way it was closed.
QCoro::Task<QList<QByteArray>> showImageDialog(QWidget *context, ImageSources sources);

// The dialog's content; it keeps the collected list in `collected`, which outlives it.
class ImageDialogBody : public QWidget {
    Q_OBJECT

public:
    ImageDialogBody(ImageSources sources, QSize screen, std::shared_ptr<QList<QByteArray>> collected,
                    QWidget *parent = nullptr);

    const QList<QByteArray> &collected() const { return *m_collected; }

Q_SIGNALS:
    void closeRequested();
    void doneRequested();

private:
    void pickFiles();
    void takePhotos();
    void rebuildGrid();
    void setBusy(bool busy);

    ImageSources m_sources;
    std::shared_ptr<QList<QByteArray>> m_collected;
    CollectingGridGeometry m_geometry;
    bool m_rebuildPending = false;
    MediaButton *m_pickFilesButton = nullptr;
    MediaButton *m_takePhotosButton = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QScrollArea *m_gridScroll = nullptr;
    QWidget *m_gridContents = nullptr;
    QGridLayout *m_grid = nullptr;
};
