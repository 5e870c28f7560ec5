#pragma once

#include <optional>

#include <QCoro/QCoroTask>

class DialogService;
class QWidget;

namespace invoices {

class AddInvoiceBloc;

// Asks whether a new invoice goes to Lexware Office as a draft: true for "Entwurf", false for "Final",
// none when closed without an answer.
QCoro::Task<std::optional<bool>> showDraftDialog(QWidget *context, DialogService &dialogs);

// Confirms the cancellation of the editor's stored invoice; "Stornieren" adds StornoInvoice.
QCoro::Task<void> showStornoDialog(QWidget *context, AddInvoiceBloc &bloc, DialogService &dialogs);

} // namespace invoices
