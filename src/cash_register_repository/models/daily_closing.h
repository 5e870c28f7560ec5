#pragma once

#include <optional>

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "core/json/raw_record.h"
#include "core/utils/data_backed.h"

class DailyClosingEntity;

struct DailyClosingData {
    QString dailyClosingId; // empty until the backend assigns one
    QString cashRegisterId;
    QString cashDrawerSessionId;
    double openingCash = 0;
    double expectedCash = 0;
    double countedCash = 0;
    double difference = 0;         // counted less expected
    std::optional<QString> reason; // written as null when empty
    double totalSalesCash = 0;
    double totalSalesCard = 0;
    QString userName;
    QDateTime openedAt;
    QDateTime closedAt;
    // The closing's fiscal data as the backend computed it; read, never written.
    std::optional<RawRecord> dsfinvkData;

    bool operator==(const DailyClosingData &) const = default;
};

// A daily closing (Z report) of a drawer session.
class DailyClosing : public EntityBacked<DailyClosing, DailyClosingData, DailyClosingEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const DailyClosing &) const = default;
};
Q_DECLARE_METATYPE(DailyClosing)
