#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"
#include "job_repository/models/calendar_event.h"

class Job;

class CalendarEventEntity : public DataBacked<CalendarEventData> {
public:
    using DataBacked::DataBacked;

    // Read only and never written: the entry's customer and job, when the backend sends them. An
    // object under either key that cannot be read makes the whole entry unreadable.
    std::optional<Customer> customer;
    std::shared_ptr<const Job> job;

    // Throws wire::ReadError on a missing or unreadable time, a wrongly typed key or an unreadable
    // customer or job.
    static CalendarEventEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
