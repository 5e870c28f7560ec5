#pragma once

#include <optional>

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "branch_repository/models/branch.h"
#include "core/utils/data_backed.h"

class TssEntity;

struct TssData {
    QString tssId;
    Branch branch; // the branch the TSS serves
    QString state; // as the backend reports it; not interpreted
    std::optional<QDateTime> revokedAt;
    QDateTime createdAt;

    bool operator==(const TssData &) const = default;
};

// A technical security system (TSE) of a branch, as the backend reports it.
class Tss : public EntityBacked<Tss, TssData, TssEntity> {
public:
    using EntityBacked::EntityBacked;

    // "Filiale: Mitte - T1", as the till editor shows the chosen TSS.
    QString toString() const;

    bool operator==(const Tss &) const = default;
};
Q_DECLARE_METATYPE(Tss)
