#pragma once

#include <QString>

#include "core/bloc/empty_event.h"
#include "customer_repository/models/customer.h"

namespace customers {

// The events of the customer editor. They live in their own namespace because other holders use
// some of the same short names (ChangeCategory).
namespace add_customer {

// Added right after the editor's holder was created; it has nothing to do.
struct InitializeCustomer : EmptyEvent<InitializeCustomer> {};
struct AddCustomer {
    Customer customer;
    bool withJob = false;
    bool operator==(const AddCustomer &) const = default;
};
// Stores `customer` under the number of the customer the holder edits.
struct EditCustomer {
    Customer customer;
    bool withJob = false;
    bool operator==(const EditCustomer &) const = default;
};
struct DeleteCustomer {
    Customer customer;
    bool operator==(const DeleteCustomer &) const = default;
};
struct ChangeCategory {
    QString category;
    bool operator==(const ChangeCategory &) const = default;
};
struct LoadCustomerJobHistory {
    int offset = 0;
    bool operator==(const LoadCustomerJobHistory &) const = default;
};
struct ToggleCustomerJobHistory : EmptyEvent<ToggleCustomerJobHistory> {};
struct OpenCustomerInLexoffice : EmptyEvent<OpenCustomerInLexoffice> {};
struct SendWelcomeEmail : EmptyEvent<SendWelcomeEmail> {};
// `b2bCode` is the business password; blank removes it. It is never logged.
struct RegisterB2BCustomer {
    QString email;
    QString b2bCode;
    bool operator==(const RegisterB2BCustomer &) const = default;
};
struct GetLexofficeCustomer {
    QString contactId;
    bool operator==(const GetLexofficeCustomer &) const = default;
};
struct ToggleParentCustomer {
    Customer customer;
    bool operator==(const ToggleParentCustomer &) const = default;
};

} // namespace add_customer

} // namespace customers
