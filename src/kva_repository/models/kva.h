#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"
#include "kva_repository/models/kva_position.h"
#include "status_repository/models/status.h"

class KvaEntity;

// Groups of options: the customer picks exactly one option of each required group and at most one of
// each optional group.
using KvaGroups = QList<QList<KvaPosition>>;

struct KvaData {
    std::optional<QString> kvaId; // none until the backend stored the estimate
    QString jobNumber;
    // The status the customer's answer set, or the kvaAsked status while the estimate is open.
    Status status;
    bool kvaNet = false;
    // Counts only when there are no required groups.
    double kvaPrice = 0;
    std::optional<QString> kvaDescription;
    std::optional<QString> declineReason;
    KvaGroups requiredPositions;
    KvaGroups optionalPositions;
    // Shown only to the customer's parent customer.
    bool onlyParentCustomer = false;
    qint64 version = 0;
    QDateTime createdAt;

    bool operator==(const KvaData &) const = default;
};

// A cost estimate ("Kostenvoranschlag") of a job, one per version.
class Kva : public EntityBacked<Kva, KvaData, KvaEntity> {
public:
    using EntityBacked::EntityBacked;

    // The lowest total the customer can reach: the flat price without required groups, else the
    // cheapest option of each required group.
    double minSum() const;
    // The highest total: the flat price (only without required groups) plus the dearest option of
    // every required and optional group, each at least 0.
    double topSum() const;

    // The customer's choice: new groups and, when given, the status of the answer. The id is kept so
    // that the backend stores the answer on the same estimate.
    Kva copyWith(KvaGroups requiredPositions, KvaGroups optionalPositions,
                 std::optional<Status> status = std::nullopt) const;

    QString toString() const;

    bool operator==(const Kva &) const = default;
};

Q_DECLARE_METATYPE(Kva)
