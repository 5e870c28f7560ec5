/*
 * Builds the editor's first state and derives each later one from it. `initial` takes lists and
 * plain values from the job and the shop and creates the input controllers; `copyWith` then copies
 * a state and applies a set of changes, leaving the source untouched. Because the controllers are
 * shared pointers to the same inputs, text typed into them is visible through every copy and does
 * not make two states unequal.
 */
#include "features/jobs/blocs/add_job_state.h"

#include "core/bloc/replace_if_given.h"
#include "core/bloc/text_controller.h"
#include "features/jobs/blocs/custom_field_controller.h"

namespace jobs {

QString addJobStatusText(AddJobStatus status)
{
    // Indexed by the enum's numeric value, so the names must stand in the order of `AddJobStatus`:
    // `loaded` is 2 and picks the third entry. A new enumerator needs its name at the same
    // position, otherwise later ones shift or the access runs past the end.
    static const char *const names[] = {
        "initial",
        "loading",
        "loaded",
        "error",
        "created",
        "saved",
        "copy",
        "awaitingSignature",
        "awaitingCard",
        "awaitingTrackingDetails",
        "gotTrackingDetails",
        "gotCode",
        "emailSuccess",
        "downloadedImages",
        "requestSave",
        "showKvaDialog",
        "showInvoiceDialog",
        "loanerNotReturned",
        "kvaSelectOptions",
        "deleted",
    };
    return QStringLiteral("AddJobStatus.") + QString::fromLatin1(names[static_cast<int>(status)]);
}

AddJobState AddJobState::initial(const User &currentUser, std::optional<Customer> customer, std::optional<Job> job,
                                 std::optional<QString> jobNumber, bool quickMode, const Shop &shop, QObject *owner)
{
    AddJobState state;
    state.currentUser = currentUser;
    state.customer = std::move(customer);
    state.jobNumber = std::move(jobNumber);
    state.quickMode = quickMode;
    // Each entry takes only its criteria from the shop's list; the other members start empty or
    // zero.
    for (const ChecklistItem &item : shop.checklistItems)
        state.checklistItems.append(JobChecklist{QString(), item.criteria(), QString(), 0, 0});
    // The same test as in `buildJob`, which keeps stored job fields that got no input here.
    QList<ExtraField> jobFields;
    for (const ExtraField &field : shop.extraFields) {
        if (isJobExtraField(field))
            jobFields.append(field);
    }
    state.extraFieldControllers = new ExtraFieldControllers(jobFields, owner);
    state.serialNumberController = new TextController(job ? job->serialNumber : QString(), owner);
    if (job) {
        // The job is only read up to the last line of this block, which moves it into the state;
        // anything more taken from it must be copied before that move.
        state.jobHistory = job->history;
        state.individualParts = job->individualParts.value_or(QList<IndividualPart>());
        state.orderItems = job->orderItems;
        state.errors = job->errors;
        // `first()` needs a non-empty list; without notes the state's note stays none.
        if (!job->deliveryNotes.isEmpty())
            state.deliveryNote = job->deliveryNotes.first();
        state.pin = job->externalAccessPin;
        state.jobSum = job->jobSum;
        state.downPaymentDate = job->downPaymentDate;
        state.downPaymentSum = job->downPaymentSum;
        state.downPaymentReceipt = job->downPaymentReceipt;
        state.job = std::move(job);
    }
    return state;
}

AddJobState AddJobState::copyWith(const AddJobChanges &c) const
{
    // Starting from a full copy carries over what `AddJobChanges` has no member for: the job
    // number, the current user and both controllers.
    AddJobState next = *this;
    // A copy that gives no status repeats the previous one.
    next.status = c.status.value_or(status);
    // `applyTo` gets the old value because a change has three outcomes: keep it, clear it or set a
    // new one. A plain optional could not tell "not given" from "cleared".
    next.job = c.job.applyTo(job);
    next.referencedJob = c.referencedJob.applyTo(referencedJob);
    next.jobHistory = c.jobHistory.value_or(jobHistory);
    next.checklistItems = c.checklistItems.value_or(checklistItems);
    next.individualParts = c.individualParts.value_or(individualParts);
    next.orderItems = c.orderItems.value_or(orderItems);
    next.customer = c.customer.applyTo(customer);
    next.statusElement = c.statusElement.applyTo(statusElement);
    next.storagePlace = c.storagePlace.applyTo(storagePlace);
    next.device = c.device.applyTo(device);
    next.condition = c.condition.applyTo(condition);
    next.errors = c.errors.value_or(errors);
    next.loaner = c.loaner.applyTo(loaner);
    next.process = c.process.applyTo(process);
    next.user = c.user.applyTo(user);
    next.kvaData = c.kvaData.applyTo(kvaData);
    next.deliveryNote = c.deliveryNote.applyTo(deliveryNote);
    next.pin = c.pin.applyTo(pin);
    // For these fields an empty change leaves the old value standing, so no copy can take them
    // back to none.
    replaceIfGiven(next.kvaStatus, c.kvaStatus);
    replaceIfGiven(next.firstStatus, c.firstStatus);
    replaceIfGiven(next.message, c.message);
    // Falls back to false, not to the old value, while the message above is kept: after a copy
    // with an override, one that changes only the status still has the text but no longer the
    // flag.
    next.messageOverride = c.messageOverride.value_or(false);
    next.quickMode = c.quickMode.value_or(quickMode);
    next.showHistory = c.showHistory.value_or(showHistory);
    next.jobToSign = c.jobToSign.applyTo(jobToSign);
    next.jobToSignJob = c.jobToSignJob.applyTo(jobToSignJob);
    // Looks like its neighbours, but `CodeChange` clears when not given, so a copy that needs the
    // code must pass `keepCode`.
    next.code = c.code.applyTo(code);
    replaceIfGiven(next.trackingNumber, c.trackingNumber);
    replaceIfGiven(next.deliveryService, c.deliveryService);
    // Stays set through later copies until a change passes false.
    next.save = c.save.value_or(save);
    replaceIfGiven(next.invoices, c.invoices);
    replaceIfGiven(next.positions, c.positions);
    replaceIfGiven(next.invoiceCustomer, c.invoiceCustomer);
    replaceIfGiven(next.payments, c.payments);
    replaceIfGiven(next.maintenance, c.maintenance);
    next.jobSum = c.jobSum.applyTo(jobSum);
    next.externalKva = c.externalKva.applyTo(externalKva);
    next.askForExternalKva = c.askForExternalKva.value_or(askForExternalKva);
    next.selectedRequiredPositions = c.selectedRequiredPositions.applyTo(selectedRequiredPositions);
    next.selectedOptionalPositions = c.selectedOptionalPositions.applyTo(selectedOptionalPositions);
    replaceIfGiven(next.downPaymentDate, c.downPaymentDate);
    replaceIfGiven(next.downPaymentSum, c.downPaymentSum);
    replaceIfGiven(next.downPaymentReceipt, c.downPaymentReceipt);
    // Clearing it makes `buildJob` use the open job's stored billing state again.
    next.billingStatus = c.billingStatus.applyTo(billingStatus);
    // Kept by unrelated edits; only a change that gives false ends it.
    next.remoteChange = c.remoteChange.value_or(remoteChange);
    return next;
}

} // namespace jobs
