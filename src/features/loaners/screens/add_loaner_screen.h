#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class CustomAppBar;
class CustomTextField;
class DialogService;
class LoadingOverlay;
class LoanerHistoryEditor;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace loaners {

class AddLoanerBloc;

// The loaner editor page: name, catalogue device, IMEI or serial number and the loaner's history.
class AddLoanerScreen : public QWidget {
    Q_OBJECT

public:
    AddLoanerScreen(AddLoanerBloc &bloc, std::shared_ptr<DialogService> dialogs, bool showImeiLabel, bool mobileMode,
                    QWidget *parent = nullptr);

    // Validates and sends the save; public for tests that drive it directly.
    void save();
    // Adds a history entry dated now, as the add button does.
    void addHistoryEntry();

Q_SIGNALS:
    void leaveRequested();

private:
    void render();
    void onState();
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> createDevice();

    AddLoanerBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    bool m_mobileMode = false;
    std::shared_ptr<LoanerHistoryEditor> m_historyEditor;
    CustomAppBar *m_appBar = nullptr;
    QToolButton *m_deleteButton = nullptr;
    CustomTextField *m_name = nullptr;
    CustomTextField *m_device = nullptr;
    CustomTextField *m_imei = nullptr;
    QVBoxLayout *m_historyRows = nullptr;
    QWidget *m_scroll = nullptr;
    LoadingOverlay *m_overlay = nullptr; // only while busy and shown
    int m_renderedStatus = -1;
};

} // namespace loaners
