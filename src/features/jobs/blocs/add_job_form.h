#pragma once

#include <optional>

#include <QString>

#include "customer_repository/models/customer.h"
#include "job_repository/models/job.h"
#include "shop_repository/models/shop.h"

namespace jobs {

struct AddJobState;

// The texts of the job editor's inputs at the moment of saving. The selected records (customer,
// status, device ...) live in the state; only the free texts live in the form.
struct AddJobFormSnapshot {
    QString notes;
    QString reference;
    QString color;
    QString additions;
    QString conditionNotes;
    QString code;
    QString errorNotes;
    QString kvaFrom; // as typed: "12,5"
    QString returnCard;
    // The quick-intake customer inputs, in the order first name, last name, street, postcode, city,
    // telephone, e-mail.
    QString firstName;
    QString lastName;
    QString street;
    QString plz;
    QString city;
    QString telephone;
    QString email;

    bool operator==(const AddJobFormSnapshot &) const = default;
};

namespace addjobform {

// A typed amount read as German input ("12,5", "12.5", "1.234,56"); none when empty or unreadable.
std::optional<double> readAmount(const QString &text);

// The customer typed into the quick-intake inputs; none outside quick mode.
std::optional<Customer> quickModeCustomer(const AddJobState &state, const AddJobFormSnapshot &form);

// The job the save sends: the selections of `state`, the texts of `form`, the customer typed in quick
// mode (when given) in place of the selected one.
//
// A saved job keeps the branch it belongs to and its outside workshops' estimates: the worker who
// edits it may work in another branch, and an answer to an outside estimate must not be dropped by a
// save of the form that does not show it. A new job takes the worker's branch.
Job buildJob(const AddJobState &state, const AddJobFormSnapshot &form, const std::optional<Customer> &quickCustomer,
             const Shop &shop);

} // namespace addjobform

} // namespace jobs
