#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/editor_page.h"
#include "components/field_table.h"
#include "loaner_repository/models/loaner.h"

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
class AddLoanerScreen : public EditorPage {
    Q_OBJECT

public:
    AddLoanerScreen(AddLoanerBloc &bloc, std::shared_ptr<DialogService> dialogs, bool showImeiLabel, bool mobileMode,
                    QWidget *parent = nullptr);

    // Validates and sends the save; public for tests that drive it directly.
    void save();
    // Adds a history entry dated now, as the add button does.
    void addHistoryEntry();

private:
    FieldRow deviceRow();
    void connectDeviceField();
    void buildHistory();
    void render();
    void onState();
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> createDevice();

    AddLoanerBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    bool m_mobileMode = false;
    std::shared_ptr<LoanerHistoryEditor> m_historyEditor;
    RecordDraft<Loaner> m_draft{fieldTable()};
    CustomTextField *m_device = nullptr;
    CustomTextField *m_imei = nullptr;
    QVBoxLayout *m_historyRows = nullptr;
    int m_renderedStatus = -1;
};

} // namespace loaners
