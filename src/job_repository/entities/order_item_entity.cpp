/*
 * Compares, copies, reads and writes order items. An item can hold its job and a job holds its
 * items, so reading takes a flag that breaks this circle, and writing leaves the job out.
 */
#include "job_repository/entities/order_item_entity.h"

#include "api_repository/entity_reader.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_lists.h"
#include "job_repository/entities/job_entity.h"

using wire::Json;

bool OrderItemData::operator==(const OrderItemData &other) const
{
    // The same pointer, or none on both sides, is equal at once. Two separate jobs are compared by
    // value, and a job on one side only makes the items differ.
    const bool sameJob = job == other.job || (job && other.job && *job == *other.job);
    return orderItemId == other.orderItemId && jobNumber == other.jobNumber && itemName == other.itemName &&
           supplier == other.supplier && notes == other.notes && createdAt == other.createdAt &&
           orderedAt == other.orderedAt && sameJob;
}

OrderItem OrderItem::copyWith(std::optional<std::optional<QDateTime>> newOrderedAt) const
{
    OrderItem copy = *this;
    // The outer optional tells whether a date is given, the inner one is the date itself:
    // std::nullopt keeps the old date, an empty std::optional<QDateTime> clears it.
    replaceIfGiven(copy.orderedAt, newOrderedAt);
    return copy;
}

OrderItemEntity OrderItemEntity::fromJson(const Json &json, bool nested)
{
    OrderItemEntity entity;
    entity.orderItemId = wire::stringOr(json, "order_item_id");
    entity.jobNumber = wire::optionalString(json, "job_number");
    entity.itemName = wire::optionalString(json, "item_name");
    entity.supplier = wire::optionalString(json, "supplier");
    // An empty supplier is read as none, and toJson likewise writes null for it.
    if (entity.supplier && entity.supplier->isEmpty())
        entity.supplier.reset();
    entity.notes = wire::optionalString(json, "notes");
    entity.createdAt = wire::optionalDateTime(json, "created_at");
    entity.orderedAt = wire::optionalDateTime(json, "ordered_at");
    if (!nested) {
        if (const auto job = wire::optionalObject<Job>(json, "job", &readThroughEntity<Job, JobEntity>))
            entity.job = std::make_shared<const Job>(*job);
    }
    return entity;
}

Json OrderItemEntity::toJson() const
{
    Json json = Json::object();
    // An item without an id is sent without the key.
    wire::putUnlessEmpty(json, "order_item_id", orderItemId);
    json["job_number"] = wire::toJson(jobNumber);
    json["item_name"] = wire::toJson(itemName);
    json["supplier"] = supplier && !supplier->isEmpty() ? Json(wire::toStd(*supplier)) : Json(nullptr);
    json["notes"] = wire::toJson(notes);
    if (createdAt && createdAt->isValid())
        json["created_at"] = wire::toStd(wire::formatDateTime(*createdAt));
    // Sent even when unset, as null, so a cleared order date reaches the backend.
    json["ordered_at"] = wire::toJson(orderedAt);
    return json;
}
