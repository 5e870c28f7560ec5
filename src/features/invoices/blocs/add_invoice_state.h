#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/bloc/optional_change.h"
#include "core/bloc/text_controller.h"
#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice.h"
#include "invoice_repository/models/invoice_payment.h"
#include "invoice_repository/models/invoice_position.h"

namespace invoices {

// `saved`: a create, payment or cancellation succeeded; `send`: the invoice was mailed.
enum class AddInvoiceStatus { initial, loading, loaded, saved, send, error };

// The texts of the editor's four inputs. The holder keeps one set for its whole life, so the screen
// binds its inputs once; states share them and compare them by identity.
struct AddInvoiceControllers {
    std::shared_ptr<TextController> customer = std::make_shared<TextController>();
    std::shared_ptr<TextController> vatId = std::make_shared<TextController>();
    std::shared_ptr<TextController> footer = std::make_shared<TextController>();
    std::shared_ptr<TextController> header = std::make_shared<TextController>();

    bool operator==(const AddInvoiceControllers &) const = default;
};

// The invoice editor: a new invoice being written (no `invoice`) or a stored one.
struct AddInvoiceState {
    AddInvoiceStatus status = AddInvoiceStatus::initial;
    std::optional<Invoice> invoice{};
    AddInvoiceControllers controllers{};
    std::optional<Customer> customer{};
    bool b2b = false;
    QDateTime date{};
    bool enableDeliveryDate = false;
    std::optional<QDateTime> deliveryDate{};
    QList<InvoicePosition> positions{}; // ordered by their position index
    // Payments handed over when the editor opened (a job's down payment, a receipt's payments),
    // stored with the new invoice.
    QList<InvoicePayment> initialPayments{};
    QStringList jobNumbers{};
    std::optional<QString> message{};
    // `message` is the whole notice; otherwise the screen wraps it in its save-failure text.
    bool messageOverride = false;

    // The first state: no invoice, `b2b` as given, dated `now`.
    static AddInvoiceState inital(bool b2b, const QDateTime &now, AddInvoiceControllers controllers = {});
    // The state of a stored invoice; fills the controllers' texts from it.
    static AddInvoiceState inital(const Invoice &invoice, const QDateTime &now, AddInvoiceControllers controllers);

    bool operator==(const AddInvoiceState &) const = default;
};

} // namespace invoices
