#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "loaner_repository/models/loaner.h"

class DialogService;
class ExpressApiRepository;
namespace home {
class HomeBloc;
}
class LoanerRepository;
class QWidget;
namespace store {
class StoreBloc;
}

namespace loaners {

// What the loaner pages are built with.
struct LoanersServices {
    std::shared_ptr<ExpressApiRepository> api{};
    std::shared_ptr<DialogService> dialogs{};
    store::StoreBloc *store = nullptr;
    bool admin = false;
    bool narrow = false;
};

// The settings page "Leihgeräte" with a fresh holder that loads and follows the loaners. Its back
// arrow emits LoanersScreen::settingsRequested.
QWidget *buildLoanersPage(const LoanersServices &services);

// The loaner editor for `loaner` (none: a new one) over the list's repository, its devices loading.
QWidget *buildLoanerEditor(const LoanersServices &services, std::shared_ptr<LoanerRepository> loaners,
                           std::optional<Loaner> loaner);

} // namespace loaners
