#include "features/kiosk/blocs/kiosk_state.h"

#include "core/bloc/replace_if_given.h"
#include "core/utils/german_number.h"
#include "features/kiosk/blocs/kiosk_form.h"

namespace kiosk {

QString kioskStatusText(KioskStatus status)
{
    static const char *const names[] = {
        "selectGroup",  "selectManufacturer", "selectTag", "selectModell", "selectErrors",
        "enterDetails", "enterCustomerData",  "summary",   "submitted",    "error",
        "route"};
    return QStringLiteral("KioskStatus.") + QString::fromLatin1(names[static_cast<int>(status)]);
}

KioskState KioskState::initial(bool external, int storeId, std::optional<QString> code, std::optional<QString> email,
                               std::shared_ptr<KioskForm> form)
{
    KioskState state;
    state.external = external;
    state.storeId = storeId;
    state.b2bCode = std::move(code);
    state.b2bEmail = std::move(email);
    state.form = std::move(form);
    return state;
}

namespace {

// An empty text cannot be stored in the kiosk's text fields: it counts as "not given".
std::optional<QString> kioskApplyText(const OptionalChange<QString> &change, const std::optional<QString> &current)
{
    if (change.isGiven() && change.value() && change.value()->isEmpty())
        return current;
    return change.applyTo(current);
}

} // namespace

KioskState KioskState::copyWith(const KioskChanges &c) const
{
    KioskState next = *this;
    replaceIfGiven(next.status, c.status);
    next.jobNumber = kioskApplyText(c.jobNumber, jobNumber);
    next.customer = c.customer.applyTo(customer);
    replaceIfGiven(next.groups, c.groups);
    replaceIfGiven(next.manufacturers, c.manufacturers);
    replaceIfGiven(next.validManufacturers, c.validManufacturers);
    replaceIfGiven(next.devices, c.devices);
    replaceIfGiven(next.validDevices, c.validDevices);
    replaceIfGiven(next.validTags, c.validTags);
    next.group = kioskApplyText(c.group, group);
    next.manufacturer = kioskApplyText(c.manufacturer, manufacturer);
    replaceIfGiven(next.tags, c.tags);
    next.device = c.device.applyTo(device);
    replaceIfGiven(next.errors, c.errors);
    replaceIfGiven(next.validErrors, c.validErrors);
    replaceIfGiven(next.selectedErrors, c.selectedErrors);
    replaceIfGiven(next.password, c.password);
    next.b2bEmail = kioskApplyText(c.b2bEmail, b2bEmail);
    next.b2bCode = kioskApplyText(c.b2bCode, b2bCode);
    replaceIfGiven(next.routed, c.routed);
    replaceIfGiven(next.loading, c.loading);
    next.error = c.error;
    replaceIfGiven(next.message, c.message);
    replaceIfGiven(next.failedLoad, c.failedLoad);
    return next;
}

double kioskReleaseAmount(const QString &text)
{
    return parseGermanNumber(text.trimmed()).value_or(0.0);
}

QString kioskReleaseAmountText(const QString &text)
{
    return formatDecimal(kioskReleaseAmount(text));
}

} // namespace kiosk
