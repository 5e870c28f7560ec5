#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/scheduled_work/dialogs/scheduled_work_services.h"

class QPushButton;
class QVBoxLayout;
class QLabel;
class ThemeRedraw;

namespace scheduled_work {

class ApprovalsBloc;

// "Anträge": the open absence requests and the tracked times waiting for review, on two tabs, one
// card per item with approve and reject buttons. Works on the page's holder; creates none.
class ApprovalsDialog : public QWidget {
    Q_OBJECT

public:
    explicit ApprovalsDialog(ApprovalsBloc &bloc, QWidget *parent = nullptr);

    int selectedTab() const { return m_tab; }

Q_SIGNALS:
    void closeRequested();

private:
    void render();
    void onState();
    void selectTab(int tab);

    ApprovalsBloc &m_bloc;
    int m_tab = 0;
    QWidget *m_toggle = nullptr;
    QPushButton *m_vacationsTab = nullptr;
    QPushButton *m_timesTab = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    ThemeRedraw *m_themeRedraw = nullptr;
};

// Sends LoadApprovals, opens the dialog on the same holder and completes when it is closed.
QCoro::Task<void> showApprovalsDialog(QWidget *context, ApprovalsBloc &bloc, ScheduledWorkServices services);

} // namespace scheduled_work
