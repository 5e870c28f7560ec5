#pragma once

#include <QWidget>

#include "features/settings/blocs/backup_bloc.h"

class ContainerIconButton;
class DialogService;
class FileChoiceRow;
namespace home {
class HomeBloc;
}
class LoadingOverlay;
class QBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace settings {

class BackupBloc;

// The backup page: a start view with the two choices, the view that makes a backup and the view that
// restores one. A restore replaces all of the shop's data, so it is confirmed first; once it went
// through, the session ends and the user signs in again.
class BackupScreen : public QWidget {
    Q_OBJECT

public:
    BackupScreen(BackupBloc &bloc, home::HomeBloc &homeBloc, DialogService &dialogs, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *startView();
    QWidget *createView();
    QWidget *uploadView();
    void confirmRestore();
    void onState();

    BackupBloc &m_bloc;
    home::HomeBloc &m_homeBloc;
    DialogService &m_dialogs;
    BackupState m_shown;

    QLabel *m_heading = nullptr;
    QToolButton *m_backButton = nullptr;
    QStackedWidget *m_views = nullptr;
    QBoxLayout *m_cards = nullptr;
    ContainerIconButton *m_createButton = nullptr;
    FileChoiceRow *m_file = nullptr;
    QWidget *m_restorePart = nullptr;
    ContainerIconButton *m_uploadButton = nullptr;
    LoadingOverlay *m_overlay = nullptr;
};

} // namespace settings
