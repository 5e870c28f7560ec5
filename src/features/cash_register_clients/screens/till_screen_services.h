#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "features/cash_register_clients/dialogs/printer_pairing_dialog.h"
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"

class DialogService;
class QWidget;

namespace cash_register_clients {

class AddCashRegisterClientBloc;

// What the till list and the till editor need besides their state holders; tests script each part.
struct TillScreenServices {
    std::shared_ptr<DialogService> dialogs{};
    // The list's back arrow: the home screen shows the settings.
    std::function<void()> backToSettings{};
    // The terminal dialogs' scan and test; the editor fills in the choice (its ChangeData).
    ZvtPairingServices zvt{};
    // The printer dialogs' scan and test print; the editor fills in the choice (its ChangeData).
    PrinterPairingServices printer{};
    // Pairs the printer over `context`, handing the choice to `bloc` as ChangeData; empty: the printer
    // pairing dialog with `printer`.
    std::function<QCoro::Task<void>(QWidget *context, AddCashRegisterClientBloc *bloc)> pairPrinter{};
};

} // namespace cash_register_clients
