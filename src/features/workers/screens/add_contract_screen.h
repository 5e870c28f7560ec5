#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/workers/screens/workers_services.h"
#include "user_repository/models/work_contract.h"

class LoadingOverlay;
class QVBoxLayout;
class ThemeRedraw;

namespace workers {

class AddWorkerBloc;

// "Verträge bearbeiten": the worker's contracts, newest start first. Only the active contract (no end)
// can be edited, and a new one can be added only while none is active.
class AddContractScreen : public QWidget {
    Q_OBJECT

public:
    AddContractScreen(AddWorkerBloc &bloc, WorkersServices services, QWidget *parent = nullptr);

Q_SIGNALS:
    void closeRequested();

private:
    void onState();
    void render();
    QCoro::Task<void> edit(std::optional<WorkContract> contract);

    AddWorkerBloc &m_bloc;
    WorkersServices m_services;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_content = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    int m_lastStatus = -1;
    ThemeRedraw *m_themeRedraw = nullptr;
};

} // namespace workers
