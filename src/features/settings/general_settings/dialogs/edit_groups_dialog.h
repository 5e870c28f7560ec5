#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "features/settings/general_settings/blocs/footer_bloc.h"
#include "features/settings/general_settings/blocs/shop_settings_save.h"

class CustomTextField;
class DialogService;
class QDialog;
class QGridLayout;
class QLabel;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class ContainerIconButton;

namespace settings {

// The rules dialog "Regeln bearbeiten" of one notice: its kind (error- or device-based) and targets.
// Saving sends ChangeRules to the page's holder and closes the dialog only once that save is
// confirmed; after a failure the dialog stays open with the choices made.
class EditGroupsDialog : public QWidget {
    Q_OBJECT

public:
    EditGroupsDialog(FooterBloc &bloc, int index, const ShopNotice &notice, const NoticeTargets &targets,
                     CurrentShopSource currentShop, QWidget *parent = nullptr);

    bool errorBased() const { return m_errorBased; }
    void buildCategory(QVBoxLayout *column);
    void buildSearches(QVBoxLayout *column);
    void setErrorBased(bool errorBased);
    QList<Error> errorRules() const { return m_errorRules; }
    QList<Device> deviceRules() const { return m_deviceRules; }
    // Adds the target, or removes it when an equal one is chosen already.
    void toggleError(const Error &error);
    void toggleDevice(const Device &device);
    void save();

Q_SIGNALS:
    void finished(int result);

private:
    void render();

    FooterBloc &m_bloc;
    int m_index;
    CurrentShopSource m_currentShop;
    bool m_errorBased = false;
    bool m_saving = false;
    bool m_wide = false; // the window is wider than 600: targets in two columns
    QList<Error> m_errorRules;
    QList<Device> m_deviceRules;
    QHash<QString, Error> m_offeredErrors;
    QHash<QString, Device> m_offeredDevices;
    QRadioButton *m_errorRadio = nullptr;
    QRadioButton *m_deviceRadio = nullptr;
    QLabel *m_targetsHeading = nullptr;
    QLabel *m_targetsText = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_tiles;
    CustomTextField *m_errorSearch = nullptr;
    CustomTextField *m_deviceSearch = nullptr;
    ContainerIconButton *m_saveButton = nullptr;
    QScrollArea *m_scroll = nullptr;
};

// Opens the rules dialog for the notice at `index` and completes when it is closed in whatever way.
QCoro::Task<void> showEditGroupsDialog(QWidget *context, std::shared_ptr<DialogService> dialogs, FooterBloc &bloc,
                                       int index, ShopNotice notice, NoticeTargets targets,
                                       CurrentShopSource currentShop);

} // namespace settings
