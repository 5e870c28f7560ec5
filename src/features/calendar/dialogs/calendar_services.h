#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QDateTime>

#include "customer_repository/models/customer.h"

class DateTimePickers;
class DialogService;
class QWidget;

namespace calendar {

// What the calendar page and its dialogs are opened with besides their holder: the modal window
// service, the pickers, the clock ("now" of a new appointment) and the way to the customer editor.
struct CalendarServices {
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<DateTimePickers> pickers{};
    std::function<QDateTime()> clock{};
    // Opens the customer editor for a new customer filled with these values; completes when it closed,
    // with the customer saved there (none when the user backed out). Without one nothing opens.
    std::function<QCoro::Task<std::optional<Customer>>(QWidget *from, Customer prefill)> createCustomer{};

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};

} // namespace calendar
