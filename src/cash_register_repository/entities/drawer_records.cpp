// Wire forms of the cash side of the till: movements, drawer events, closings and sessions. A
// movement and its drawer event nest each other, so both live in this one file.

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "cash_register_repository/entities/cash_drawer_session_entity.h"
#include "cash_register_repository/entities/cash_movement_entity.h"
#include "cash_register_repository/entities/daily_closing_entity.h"
#include "cash_register_repository/entities/drawer_event_entity.h"
#include "cash_register_repository/models/dsfinvk_export.h"
#include "cash_register_repository/models/expected_closing.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"

using wire::Json;

bool CashMovementData::operator==(const CashMovementData &other) const
{
    const bool sameEvent =
        drawerEvent == other.drawerEvent || (drawerEvent && other.drawerEvent && *drawerEvent == *other.drawerEvent);
    return cashMovementId == other.cashMovementId && amount == other.amount && receiptNumber == other.receiptNumber &&
           drawerEventId == other.drawerEventId && sameEvent;
}

CashMovementEntity CashMovementEntity::fromJson(const Json &json)
{
    CashMovementEntity entity;
    // A movement as the till writes it has no id yet and never carries its event (inside its own drawer
    // event that is the enclosing record); an answer echoing it reads back as written.
    entity.cashMovementId = wire::stringOr(json, "cash_movement_id");
    entity.amount = wire::requireDouble(json, "amount");
    entity.receiptNumber = wire::optionalString(json, "receipt_number");
    entity.drawerEventId = wire::requireString(json, "drawer_event_id");
    if (const std::optional<DrawerEvent> event =
            wire::optionalObject<DrawerEvent>(json, "drawer_event", &readThroughEntity<DrawerEvent, DrawerEventEntity>))
        entity.drawerEvent = std::make_shared<const DrawerEvent>(*event);
    return entity;
}

Json CashMovementEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "cash_movement_id", cashMovementId);
    json["amount"] = amount;
    json["receipt_number"] = wire::toJson(receiptNumber);
    json["drawer_event_id"] = wire::toStd(drawerEventId);
    return json;
}

DrawerEventEntity DrawerEventEntity::fromJson(const Json &json)
{
    DrawerEventEntity entity;
    entity.drawerEventId = wire::requireString(json, "drawer_event_id");
    entity.cashRegisterId = wire::requireString(json, "cash_register_id");
    entity.userName = wire::requireString(json, "user_name");
    entity.eventType = wire::requireString(json, "event_type");
    entity.reason = wire::optionalString(json, "reason");
    entity.createdAt = wire::requireDateTimeAsSent(json, "created_at");
    entity.cashMovement =
        wire::optionalObject<CashMovement>(json, "cash_movement", &readThroughEntity<CashMovement, CashMovementEntity>);
    return entity;
}

Json DrawerEventEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "drawer_event_id", drawerEventId);
    json["cash_register_id"] = wire::toStd(cashRegisterId);
    json["user_name"] = wire::toStd(userName);
    json["event_type"] = wire::toStd(eventType);
    json["reason"] = wire::toJson(reason);
    json["created_at"] = wire::toStd(wire::formatDateTimeAsHeld(createdAt));
    json["cash_movement"] = writeThroughEntityOrNull(cashMovement);
    return json;
}

DailyClosingEntity DailyClosingEntity::fromJson(const Json &json)
{
    DailyClosingEntity entity;
    entity.dailyClosingId = wire::requireString(json, "daily_closing_id");
    entity.cashRegisterId = wire::requireString(json, "cash_register_id");
    entity.cashDrawerSessionId = wire::requireString(json, "cash_drawer_session_id");
    entity.openingCash = wire::requireDouble(json, "opening_cash");
    entity.expectedCash = wire::requireDouble(json, "expected_cash");
    entity.countedCash = wire::requireDouble(json, "counted_cash");
    entity.difference = wire::requireDouble(json, "difference");
    entity.reason = wire::optionalString(json, "reason");
    entity.totalSalesCash = wire::requireDouble(json, "total_sales_cash");
    entity.totalSalesCard = wire::requireDouble(json, "total_sales_card");
    entity.userName = wire::requireString(json, "user_name");
    entity.openedAt = wire::requireDateTimeAsSent(json, "opened_at");
    entity.closedAt = wire::requireDateTimeAsSent(json, "closed_at");
    entity.dsfinvkData = wire::optionalObject<RawRecord>(json, "dsfinvk_data", &RawRecord::fromJson);
    return entity;
}

Json DailyClosingEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "daily_closing_id", dailyClosingId);
    json["cash_register_id"] = wire::toStd(cashRegisterId);
    json["cash_drawer_session_id"] = wire::toStd(cashDrawerSessionId);
    json["opening_cash"] = openingCash;
    json["expected_cash"] = expectedCash;
    json["counted_cash"] = countedCash;
    json["difference"] = difference;
    json["reason"] = reason && !reason->isEmpty() ? Json(wire::toStd(*reason)) : Json(nullptr);
    json["total_sales_cash"] = totalSalesCash;
    json["total_sales_card"] = totalSalesCard;
    json["user_name"] = wire::toStd(userName);
    json["opened_at"] = wire::toStd(wire::formatDateTimeAsHeld(openedAt));
    json["closed_at"] = wire::toStd(wire::formatDateTimeAsHeld(closedAt));
    return json;
}

CashDrawerSessionEntity CashDrawerSessionEntity::fromJson(const Json &json)
{
    CashDrawerSessionEntity entity;
    entity.cashDrawerSessionId = wire::requireString(json, "cash_drawer_session_id");
    entity.cashRegisterId = wire::requireString(json, "cash_register_id");
    entity.openingCash = wire::requireDouble(json, "opening_cash");
    entity.openedAt = wire::requireDateTimeAsSent(json, "opened_at");
    entity.closedAt = wire::optionalDateTimeAsSent(json, "closed_at");
    entity.dailyClosings =
        wire::objectListOr<DailyClosing>(json, "daily_closings", &readThroughEntity<DailyClosing, DailyClosingEntity>);
    return entity;
}

Json CashDrawerSessionEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "cash_drawer_session_id", cashDrawerSessionId);
    json["cash_register_id"] = wire::toStd(cashRegisterId);
    json["opening_cash"] = openingCash;
    json["opened_at"] = wire::toStd(wire::formatDateTimeAsHeld(openedAt));
    json["closed_at"] = wire::dateTimeAsHeldOrNull(closedAt);
    json["daily_closings"] = wire::listToJson(dailyClosings, &writeThroughEntity<DailyClosing>);
    return json;
}

ExpectedClosing ExpectedClosing::fromJson(const Json &json)
{
    ExpectedClosing closing;
    closing.expectedClosingCash = wire::requireDouble(json, "expected_closing_cash");
    wire::requireDouble(json, "total_sales_cash");
    wire::requireDouble(json, "total_sales_card");
    return closing;
}

bool DsfinvkExport::isRunning() const
{
    return status == QStringLiteral("PENDING") || status == QStringLiteral("WORKING");
}

bool DsfinvkExport::isCompleted() const
{
    return status == QStringLiteral("COMPLETED");
}

DsfinvkExport DsfinvkExport::fromJson(const Json &json)
{
    DsfinvkExport result;
    result.exportId = wire::requireString(json, "export_id");
    result.createdAt = wire::requireDateTime(json, "created_at");
    result.status = wire::requireString(json, "status");
    return result;
}
