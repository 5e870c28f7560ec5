#pragma once

#include <QWidget>

#include "components/unsaved_changes.h"
#include "features/master_data/screens/master_data_widgets.h"

class CustomAppBar;
class FormChangeTracker;
class QVBoxLayout;

namespace master_data {

class DeviceImageBloc;

// "Marken Logos": one logo address per manufacturer with a preview, saved for those that changed.
class DeviceImagesScreen : public QWidget, public UnsavedChangesSource {
    Q_OBJECT

public:
    explicit DeviceImagesScreen(DeviceImageBloc &bloc, QWidget *parent = nullptr);

    // A logo address typed and not saved yet.
    bool hasUnsavedChanges() const override;

Q_SIGNALS:
    void leaveRequested();

private:
    void onState();
    void rebuildTiles();
    QWidget *checklistTile(int position);

    DeviceImageBloc &m_bloc;
    CustomAppBar *m_appBar = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_tiles = nullptr;
    QWidget *m_scroll = nullptr;
    QList<QObject *> m_shownControllers;
    LoadingOverlay *m_overlay = nullptr;
    FormChangeTracker *m_changes = nullptr;
};

} // namespace master_data
