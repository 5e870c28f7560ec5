#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/languages/customer_translator.h"
#include "customer_repository/models/customer.h"
#include "job_repository/models/job.h"

namespace customers {

// What the last step of the customer editor achieved; the editor screen reacts to each.
enum class AddCustomerStatus {
    initial,     // the form takes its values from `customer` (at opening and after a successful edit)
    loading,     // a backend call runs
    loaded,      // a local change or a load finished
    error,       // `message` and `messageOverride` say what to show
    saved,       // the customer was stored
    savedCreate, // stored, and a repair job is to be opened for it
    sentEmail,   // the business welcome mail was sent
    deleted,     // the backend confirmed the delete; only now may the editor close
};

// The named values of AddCustomerState::copyWith. A value that is not given keeps the field, except
// `messageOverride`, which falls back to false, and `lexofficeCustomer`, which an inner none clears
// (`.lexofficeCustomer = std::optional<Customer>{}`).
struct AddCustomerChanges {
    std::optional<QString> category{};
    std::optional<Customer> customer{};
    std::optional<QList<Job>> customerJobHistory{};
    std::optional<int> documentCount{};
    std::optional<std::optional<Customer>> lexofficeCustomer{};
    std::optional<QString> message{};
    std::optional<bool> messageOverride{};
    std::optional<int> offset{};
    std::optional<QList<Customer>> parents{};
    std::optional<bool> showHistory{};
};

struct AddCustomerState {
    AddCustomerStatus status = AddCustomerStatus::initial;
    // None while a new customer is being created; once set it can be replaced but not cleared.
    std::optional<Customer> customer{};
    // The Lexware Office contact last fetched for comparison.
    std::optional<Customer> lexofficeCustomer{};
    // "Kunde" or "Lieferant", as the form's dropdown shows it.
    QString category = Customer::customerCategory;
    bool showHistory = false;
    // Jobs the last history query matched, and where the held page starts.
    int documentCount = 0;
    int offset = 0;
    // None until the first history page loaded.
    std::optional<QList<Job>> customerJobHistory{};
    Language language = Language::german;
    bool kiosk = false;
    // The parent customers the next save writes.
    QList<Customer> parents{};
    std::optional<QString> message{};
    // `message` is a whole sentence to show unchanged.
    bool messageOverride = false;

    static AddCustomerState initial(const std::optional<Customer> &customer, bool kiosk, Language language);

    AddCustomerState copyWith(AddCustomerStatus nextStatus, const AddCustomerChanges &changes = {}) const;

    bool operator==(const AddCustomerState &) const = default;
};

} // namespace customers
