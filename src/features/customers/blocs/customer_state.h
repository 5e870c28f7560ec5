#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/bloc/empty_event.h"
#include "customer_repository/models/customer.h"

namespace customers {

enum class CustomerStatus { loading, loaded, error, csvSuccess };

// The customers page: one page of customers or suppliers under a search and two filters.
struct CustomerState {
    CustomerStatus status = CustomerStatus::loading;
    std::optional<QList<Customer>> data{};
    std::optional<int> totalDocumentCount = 0;
    std::optional<int> offset = 0;
    std::optional<QString> query{};
    bool showSupplier = false;
    bool onlyB2b = false;
    std::optional<QString> message{};

    // Every other field stays; an absent message keeps the old one.
    CustomerState copyWith(CustomerStatus nextStatus, std::optional<QString> nextMessage = std::nullopt) const
    {
        CustomerState next = *this;
        next.status = nextStatus;
        if (nextMessage)
            next.message = std::move(nextMessage);
        return next;
    }

    bool operator==(const CustomerState &) const = default;
};

// An absent field keeps the state's value (the filters) or loads the first page (the offset).
struct LoadCustomer {
    std::optional<int> offset{};
    std::optional<QString> query{};
    std::optional<bool> showSupplier{};
    std::optional<bool> onlyB2b{};
    bool operator==(const LoadCustomer &) const = default;
};
struct CustomerSubscribe : EmptyEvent<CustomerSubscribe> {};
struct ExportCsvCustomer : EmptyEvent<ExportCsvCustomer> {};

} // namespace customers
