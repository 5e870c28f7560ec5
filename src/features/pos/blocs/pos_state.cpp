#include "features/pos/blocs/pos_state.h"

namespace pos {

namespace {

template <typename T> void posKeep(T &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}

} // namespace

PosState PosState::copyWith(const PosChanges &changes) const
{
    PosState next = *this;
    if (changes.cashRegisterClient)
        next.cashRegisterClient = changes.cashRegisterClient;
    posKeep(next.partTab, changes.partTab);
    posKeep(next.boughtDeviceQuery, changes.boughtDeviceQuery);
    if (changes.matchingBoughtDevices)
        next.matchingBoughtDevices = changes.matchingBoughtDevices;
    posKeep(next.partQuery, changes.partQuery);
    if (changes.matchingParts)
        next.matchingParts = changes.matchingParts;
    posKeep(next.price, changes.price);
    posKeep(next.receiptPositions, changes.receiptPositions);
    posKeep(next.splitPayment, changes.splitPayment);
    posKeep(next.status, changes.status);
    if (changes.message)
        next.message = changes.message;
    if (changes.printerAvailable)
        next.printerAvailable = changes.printerAvailable;
    if (changes.zvtStatus)
        next.zvtStatus = changes.zvtStatus;

    posKeep(next.cashDrawerSession, changes.cashDrawerSession);
    posKeep(next.activeTransaction, changes.activeTransaction);
    posKeep(next.boughtDevices, changes.boughtDevices);
    posKeep(next.parts, changes.parts);
    posKeep(next.dsfinvkExports, changes.dsfinvkExports);
    posKeep(next.zvtService, changes.zvtService);

    next.uiEvent = changes.uiEvent;
    next.previousPartTab = partTab;
    next.revision = revision + 1;
    return next;
}

} // namespace pos
