#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/daily_closing.h"
#include "core/utils/data_backed.h"

class CashDrawerSessionEntity;

struct CashDrawerSessionData {
    QString cashDrawerSessionId; // empty until the backend assigns one
    QString cashRegisterId;
    double openingCash = 0;
    QDateTime openedAt;
    std::optional<QDateTime> closedAt; // none while the session is open
    QList<DailyClosing> dailyClosings;

    bool operator==(const CashDrawerSessionData &) const = default;
};

// The period from opening the drawer with a counted opening cash to the daily closing.
class CashDrawerSession : public EntityBacked<CashDrawerSession, CashDrawerSessionData, CashDrawerSessionEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const CashDrawerSession &) const = default;
};
Q_DECLARE_METATYPE(CashDrawerSession)
