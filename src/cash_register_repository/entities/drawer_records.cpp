// Wire forms of the cash side of the till: movements, drawer events, closings and sessions. A
// movement and its drawer event nest each other, so both live in this one file.

#include "cash_register_repository/entities/cash_drawer_session_entity.h"
#include "cash_register_repository/entities/cash_movement_entity.h"
#include "cash_register_repository/entities/daily_closing_entity.h"
#include "cash_register_repository/entities/drawer_event_entity.h"
#include "cash_register_repository/models/dsfinvk_export.h"
#include "cash_register_repository/models/expected_closing.h"
#include "core/json/raw_record.h"
#include "core/json/wire_fields.h"

using wire::Json;

// Compares the nested event by value, not just by pointer, so two movements read separately from
// the same answer can be equal.
bool CashMovementData::operator==(const CashMovementData &other) const
{
    // The pointer test comes first and covers both a shared event and two missing ones. With only
    // one event set, the second half is false before anything is dereferenced, so the movements
    // differ.
    const bool sameEvent =
        drawerEvent == other.drawerEvent || (drawerEvent && other.drawerEvent && *drawerEvent == *other.drawerEvent);
    return cashMovementId == other.cashMovementId && amount == other.amount && receiptNumber == other.receiptNumber &&
           drawerEventId == other.drawerEventId && sameEvent;
}

namespace {

using wire::field;
using wire::WhenAbsent;
using wire::Written;

// A movement as the till writes it has no id yet and never carries its event (inside its own drawer
// event that is the enclosing record); an answer echoing it reads back as written.
constexpr auto cashMovementFields = std::make_tuple(
    field("cash_movement_id", &CashMovementData::cashMovementId, WhenAbsent::keepDefault, Written::whenSet),
    field("amount", &CashMovementData::amount), field("receipt_number", &CashMovementData::receiptNumber),
    field("drawer_event_id", &CashMovementData::drawerEventId),
    field<wire::SharedNested<DrawerEvent, DrawerEventEntity>>("drawer_event", &CashMovementData::drawerEvent,
                                                              WhenAbsent::keepDefault, Written::never));

// One table serves both reading and writing, so a changed key or rule affects both directions. The
// nested movement goes through CashMovementEntity, whose own table never writes its event; that is
// what ends the nesting when an event is written. Unlike the movement's id, the event's id is not
// marked keepDefault.
constexpr auto drawerEventFields = std::make_tuple(
    field("drawer_event_id", &DrawerEventData::drawerEventId, Written::whenSet),
    field("cash_register_id", &DrawerEventData::cashRegisterId), field("user_name", &DrawerEventData::userName),
    field("event_type", &DrawerEventData::eventType), field("reason", &DrawerEventData::reason),
    field<wire::TimeAsSent>("created_at", &DrawerEventData::createdAt),
    field<wire::Nested<CashMovement, CashMovementEntity>>("cash_movement", &DrawerEventData::cashMovement));

// The amounts are carried as they stand: nothing here derives the difference from counted and
// expected cash, so whoever fills a closing must keep the three consistent. The fiscal data is
// read but never written, so a closing sent through toJson and read back does not bring it along.
constexpr auto dailyClosingFields = std::make_tuple(
    field("daily_closing_id", &DailyClosingData::dailyClosingId, Written::whenSet),
    field("cash_register_id", &DailyClosingData::cashRegisterId),
    field("cash_drawer_session_id", &DailyClosingData::cashDrawerSessionId),
    field("opening_cash", &DailyClosingData::openingCash), field("expected_cash", &DailyClosingData::expectedCash),
    field("counted_cash", &DailyClosingData::countedCash), field("difference", &DailyClosingData::difference),
    field<wire::TextOrNull>("reason", &DailyClosingData::reason),
    field("total_sales_cash", &DailyClosingData::totalSalesCash),
    field("total_sales_card", &DailyClosingData::totalSalesCard), field("user_name", &DailyClosingData::userName),
    field<wire::TimeAsSent>("opened_at", &DailyClosingData::openedAt),
    field<wire::TimeAsSent>("closed_at", &DailyClosingData::closedAt),
    field<wire::Nested<RawRecord>>("dsfinvk_data", &DailyClosingData::dsfinvkData, Written::never));

// An answer without "daily_closings" still reads, leaving the list at its default. Closings inside
// a session follow the table above, so their fiscal data is left out here as well when the session
// is written.
constexpr auto cashDrawerSessionFields =
    std::make_tuple(field("cash_drawer_session_id", &CashDrawerSessionData::cashDrawerSessionId, Written::whenSet),
                    field("cash_register_id", &CashDrawerSessionData::cashRegisterId),
                    field("opening_cash", &CashDrawerSessionData::openingCash),
                    field<wire::TimeAsSent>("opened_at", &CashDrawerSessionData::openedAt),
                    field<wire::TimeAsSent>("closed_at", &CashDrawerSessionData::closedAt),
                    field<wire::NestedList<DailyClosing, DailyClosingEntity>>(
                        "daily_closings", &CashDrawerSessionData::dailyClosings, WhenAbsent::keepDefault));

} // namespace

CashMovementEntity CashMovementEntity::fromJson(const Json &json)
{
    return wire::readRecord<CashMovementEntity>(json, cashMovementFields);
}

Json CashMovementEntity::toJson() const
{
    // A movement that was read with its event writes a smaller record than it came from, as the
    // event is dropped; only "drawer_event_id" still points to it.
    return wire::writeRecord(*this, cashMovementFields);
}

DrawerEventEntity DrawerEventEntity::fromJson(const Json &json)
{
    return wire::readRecord<DrawerEventEntity>(json, drawerEventFields);
}

Json DrawerEventEntity::toJson() const
{
    // The event's movement is written inside it, without a link back to the event.
    return wire::writeRecord(*this, drawerEventFields);
}

DailyClosingEntity DailyClosingEntity::fromJson(const Json &json)
{
    return wire::readRecord<DailyClosingEntity>(json, dailyClosingFields);
}

Json DailyClosingEntity::toJson() const
{
    return wire::writeRecord(*this, dailyClosingFields);
}

CashDrawerSessionEntity CashDrawerSessionEntity::fromJson(const Json &json)
{
    // Each nested closing is read by its own entity, so the rules of the closing table decide
    // whether a session with closings can be read.
    return wire::readRecord<CashDrawerSessionEntity>(json, cashDrawerSessionFields);
}

Json CashDrawerSessionEntity::toJson() const
{
    return wire::writeRecord(*this, cashDrawerSessionFields);
}

// Only the expected cash is kept. The answer must still carry both sales totals as numbers.
ExpectedClosing ExpectedClosing::fromJson(const Json &json)
{
    ExpectedClosing closing;
    closing.expectedClosingCash = wire::requireDouble(json, "expected_closing_cash");
    // Called for the check alone, the value being discarded. An answer with
    // "expected_closing_cash" 120.5 and "total_sales_cash" 80 but no "total_sales_card" is refused
    // at the next call, although the value to return has already been read.
    wire::requireDouble(json, "total_sales_cash");
    wire::requireDouble(json, "total_sales_card");
    return closing;
}

// The comparison is exact and case-sensitive. A status other than these two counts as not running,
// which does not mean that the export succeeded; callers need isCompleted for that.
bool DsfinvkExport::isRunning() const
{
    return status == QStringLiteral("PENDING") || status == QStringLiteral("WORKING");
}

// Not the opposite of isRunning: for a status unknown to both methods, each returns false. A
// caller that waits for completion alone would never stop on such a status.
bool DsfinvkExport::isCompleted() const
{
    return status == QStringLiteral("COMPLETED");
}

DsfinvkExport DsfinvkExport::fromJson(const Json &json)
{
    DsfinvkExport result;
    result.exportId = wire::requireString(json, "export_id");
    result.createdAt = wire::requireDateTime(json, "created_at");
    // Kept as plain text without checking it against the known values, so an export with a new
    // status still reads and a list containing it does not fail for that reason.
    result.status = wire::requireString(json, "status");
    return result;
}
