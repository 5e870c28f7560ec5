#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include "core/utils/data_backed.h"

class Job;
class OrderItemEntity;

struct OrderItemData {
    QString orderItemId; // empty until the backend stored it
    std::optional<QString> jobNumber;
    std::optional<QString> itemName;
    std::optional<QString> supplier;
    std::optional<QString> notes;
    // None when the backend sent none; then none is written back either, so reading and saving an
    // item never stamps it with the workstation's clock.
    std::optional<QDateTime> createdAt;
    // None while the item is still to be ordered.
    std::optional<QDateTime> orderedAt;
    // The job, read only from the order list (never inside a job) and never written.
    std::shared_ptr<const Job> job;

    bool operator==(const OrderItemData &other) const;
};

// Something to be ordered for a job.
class OrderItem : public EntityBacked<OrderItem, OrderItemData, OrderItemEntity> {
public:
    using EntityBacked::EntityBacked;

    bool isOpen() const { return !orderedAt.has_value(); }

    // A given value replaces the order date, none included: ticking and unticking an item.
    OrderItem copyWith(std::optional<std::optional<QDateTime>> orderedAt = std::nullopt) const;

    bool operator==(const OrderItem &) const = default;
};
