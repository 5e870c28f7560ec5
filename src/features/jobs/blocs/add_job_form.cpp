/*
 * Turns the editor's state and the typed draft into the job record a save sends. A draft starts as
 * a copy of the stored job's data; `buildJob` copies it again and overwrites selections, lists and
 * identity fields from the state, for some fields falling back to the open job. Whether
 * `state.job` is set decides between updating a saved job and composing a new one. Extra field
 * inputs are converted one by one according to their category.
 */
#include "features/jobs/blocs/add_job_form.h"

#include "core/bloc/text_controller.h"
#include "core/utils/german_number.h"
#include "features/jobs/blocs/add_job_state.h"
#include "features/jobs/blocs/custom_field_controller.h"

namespace jobs {

JobDraft JobDraft::of(const std::optional<Job> &job)
{
    JobDraft draft;
    // Assigning through the base reference fills only the `JobData` part, so `quickCustomer` keeps
    // its default value.
    if (job)
        static_cast<JobData &>(draft) = *job;
    return draft;
}

namespace addjobform {

std::optional<double> readAmount(const QString &text)
{
    // Blank input ends here, so the parser only sees text with at least one visible character.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return parseGermanNumber(text.trimmed());
}

std::optional<Customer> quickModeCustomer(const AddJobState &state, const JobDraft &draft)
{
    if (!state.quickMode)
        return std::nullopt;
    Customer customer = draft.quickCustomer;
    // Set last, so it replaces whatever category the draft carries.
    customer.category = Customer::customerCategory;
    return customer;
}

namespace {

// The value an extra field is saved with; money as "12.50", none when it is no number.
ExtraFieldValue addJobFormExtraValue(const ExtraFieldControllers::Entry &entry)
{
    ExtraFieldValue value;
    value.extraField = entry.field;
    // An entry without a text controller reads as empty text: a money field then stays without a
    // value, a text field gets the empty string.
    const QString text = entry.input.controller ? entry.input.controller->text() : QString();
    switch (entry.field.category) {
    case ExtraFieldCategory::money:
        // Rounded to cents first, then written with a decimal point and two places whatever the
        // locale: "1.234,56" becomes "1234.56".
        if (const std::optional<double> amount = readAmount(text))
            value.value = QString::number(roundToCents(*amount), 'f', 2);
        break;
    case ExtraFieldCategory::text:
    case ExtraFieldCategory::multiline:
        value.value = text;
        break;
    case ExtraFieldCategory::select:
    case ExtraFieldCategory::toggle:
        // With nothing chosen the value keeps its default; otherwise it is stored in the type the
        // input holds, not converted to text.
        if (entry.input.value) {
            if (const QString *chosen = std::get_if<QString>(&*entry.input.value))
                value.value = *chosen;
            else if (const bool *flag = std::get_if<bool>(&*entry.input.value))
                value.value = *flag;
            else if (const double *amount = std::get_if<double>(&*entry.input.value))
                value.value = *amount;
        }
        break;
    }
    return value;
}

} // namespace

Job buildJob(const AddJobState &state, const JobDraft &draft, const std::optional<Customer> &quickCustomer,
             const Shop &shop)
{
    const std::optional<Job> &open = state.job;
    // The texts go as the draft holds them; every other member is what the editor chose, set here,
    // and what the backend keeps for itself (dates, appointments) is not sent back.
    JobData data = draft;
    data.calendarEvents.clear();
    data.createdAt.reset();
    data.updatedAt.reset();
    data.statusUpdatedAt.reset();
    data.closedAt.reset();
    data.jobNumber = open ? open->jobNumber : QString();
    data.customer = quickCustomer ? quickCustomer : state.customer;
    data.status = state.statusElement;
    // The selected place is sent only while the shop uses storage places; without shop details
    // none is sent.
    data.storage = shop.shopDetails && shop.shopDetails->useStoragePlaces ? state.storagePlace : std::nullopt;
    data.process = state.process;
    data.user = state.user;
    data.device = state.device;
    data.serialNumber = state.serialNumberController ? state.serialNumberController->text() : QString();
    data.condition = state.condition;
    data.errors = state.errors;
    // The stored estimates are kept except the one being edited, which is appended in its current
    // form. With 1, 2 and 3 stored and 2 being edited, the list becomes 1, 3, 2; with none being
    // edited all three stay.
    data.kvas.clear();
    if (open) {
        for (const Kva &kva : open->kvas) {
            if (!state.kvaData || kva.kvaId != state.kvaData->kvaId)
                data.kvas.append(kva);
        }
    }
    if (state.kvaData)
        data.kvas.append(*state.kvaData);
    data.history = state.jobHistory;
    data.jobChecklist = state.checklistItems;
    data.loaner = state.loaner;
    // A copy has no open job either, so signatures and outside estimates the draft may still hold
    // are emptied in the other branch.
    if (open) {
        data.signatureCreated = open->signatureCreated;
        data.signatureFinished = open->signatureFinished;
        data.branchNumber = open->branchNumber;
        data.externalKvas = open->externalKvas;
    } else {
        data.signatureCreated.clear();
        data.signatureFinished.clear();
        data.branchNumber = state.currentUser.branchNumber;
        data.externalKvas.clear();
    }
    data.individualParts = state.individualParts;
    // No card scanned is none.
    if (data.returnCard && data.returnCard->isEmpty())
        data.returnCard.reset();
    data.externalAccessPin = state.pin;
    data.deliveryNotes.clear();
    if (state.deliveryNote)
        data.deliveryNotes = {*state.deliveryNote};
    // These three cannot be cleared in the state, so none there means "not changed" and the open
    // job's value is sent again.
    data.maintenance = state.maintenance ? state.maintenance : (open ? open->maintenance : std::nullopt);
    data.trackingNumber = state.trackingNumber ? state.trackingNumber : (open ? open->trackingNumber : std::nullopt);
    data.deliveryService =
        state.deliveryService ? state.deliveryService : (open ? open->deliveryService : std::nullopt);
    data.jobSum = state.jobSum;
    // Only the job's own fields go with it. A stored value of a job field the form has no input for
    // (the shop removed the field) stays as it was.
    data.jobExtraFields.clear();
    // A stored value that has an input is skipped here because the loop below adds its current
    // value; keeping both would list the field twice. Without any controllers, all stored job
    // fields are kept.
    if (open) {
        for (const ExtraFieldValue &stored : open->jobExtraFields) {
            const bool shown = state.extraFieldControllers && state.extraFieldControllers->find(stored.extraField);
            if (isJobExtraField(stored.extraField) && !shown)
                data.jobExtraFields.append(stored);
        }
    }
    if (state.extraFieldControllers) {
        for (const ExtraFieldControllers::Entry &entry : state.extraFieldControllers->entries())
            data.jobExtraFields.append(addJobFormExtraValue(entry));
    }
    data.orderItems = state.orderItems;
    data.downPaymentDate = state.downPaymentDate;
    data.downPaymentSum = state.downPaymentSum;
    data.downPaymentReceipt = state.downPaymentReceipt;
    // Presence decides, not the number: a chosen 0 wins over a stored 2, while no choice sends the
    // stored 2 again. A new job without a choice gets 0.
    data.billingStatus = state.billingStatus ? *state.billingStatus : (open ? open->billingStatus : 0);
    return Job(std::move(data));
}

} // namespace addjobform

} // namespace jobs
