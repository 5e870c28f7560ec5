#pragma once

#include <optional>

#include <QString>

#include "customer_repository/models/customer.h"
#include "job_repository/models/job.h"
#include "shop_repository/models/shop.h"

namespace jobs {

struct AddJobState;

// The job being edited as the editor's inputs hold it: the record's texts as typed (its selections,
// such as the customer, status and device, live in the state), and the customer typed in quick
// intake. A text the user left empty is the empty text.
struct JobDraft : JobData {
    Customer quickCustomer;

    // The draft of the stored job (a new job's: empty); the quick-intake customer is left empty.
    static JobDraft of(const std::optional<Job> &job);

    bool operator==(const JobDraft &) const = default;
};

namespace addjobform {

// A typed amount read as German input ("12,5", "12.5", "1.234,56"); none when empty or unreadable.
std::optional<double> readAmount(const QString &text);

// The customer typed into the quick-intake inputs; none outside quick mode.
std::optional<Customer> quickModeCustomer(const AddJobState &state, const JobDraft &draft);

// The job the save sends: the selections of `state`, the texts of `draft`, the customer typed in quick
// mode (when given) in place of the selected one.
//
// A saved job keeps the branch it belongs to and its outside workshops' estimates: the worker who
// edits it may work in another branch, and an answer to an outside estimate must not be dropped by a
// save of the form that does not show it. A new job takes the worker's branch.
Job buildJob(const AddJobState &state, const JobDraft &draft, const std::optional<Customer> &quickCustomer,
             const Shop &shop);

} // namespace addjobform

} // namespace jobs
