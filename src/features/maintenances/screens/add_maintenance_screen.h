#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/editor_page.h"
#include "navigation/session_holders.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class DateTimePickers;
class LoadingOverlay;
class QCheckBox;
class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace maintenances {

class AddMaintenanceBloc;

// The maintenance editor page: customer, device, serial number, last and next date with the cycle,
// the automatic reminder, and for a stored contract the label, delete, reminder and job history.
class AddMaintenanceScreen : public EditorPage {
    Q_OBJECT

public:
    AddMaintenanceScreen(AddMaintenanceBloc &bloc, std::shared_ptr<DialogService> dialogs,
                         std::shared_ptr<DateTimePickers> pickers, store::StoreBloc *store, QWidget *parent = nullptr);

    // Validates and sends the save; public for tests that drive it directly.
    void save();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void decorateCustomerField();
    void decorateDeviceField();
    void buildDates();
    void buildNotify();
    void buildActions();
    void buildHistory();
    void render();
    void onState();
    QCoro::Task<void> pickDate(bool last);
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> createCustomer();
    void updateBadges();
    void relayoutActions();

    AddMaintenanceBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    std::shared_ptr<DateTimePickers> m_pickers;
    QPointer<store::StoreBloc> m_store;
    QToolButton *m_labelButton = nullptr;
    CustomTextField *m_customer = nullptr;
    QLabel *m_noticeBadge = nullptr;
    QLabel *m_customerBadge = nullptr;
    QLabel *m_deviceBadge = nullptr;
    ContainerIconButton *m_editCustomerButton = nullptr;
    CustomTextField *m_device = nullptr;
    CustomTextField *m_serial = nullptr;
    CustomTextField *m_cycle = nullptr;
    QLabel *m_lastLabel = nullptr;
    QLabel *m_nextLabel = nullptr;
    QCheckBox *m_notify = nullptr;
    QWidget *m_actions = nullptr;
    QGridLayout *m_actionsGrid = nullptr;
    QList<ContainerIconButton *> m_actionButtons;
    QWidget *m_history = nullptr;
    QLabel *m_historyHeader = nullptr;
    QWidget *m_historyPager = nullptr;
    QToolButton *m_pageButton = nullptr;
    QVBoxLayout *m_historyRows = nullptr;
    int m_lastStatus = -1;
};

} // namespace maintenances
