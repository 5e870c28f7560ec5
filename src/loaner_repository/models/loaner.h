#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "device_repository/models/device.h"
#include "loaner_repository/models/loaner_history.h"

struct LoanerEntity;

// The fields that the model and its wire entity share.
struct LoanerFields {
    QString loanerId; // empty until the backend stored it
    QString name;
    QString imei;
    Device device;
    std::optional<QString> jobNumber; // the job holding it, as the backend reports it; never written
    QList<LoanerHistory> history;     // newest first

    bool operator==(const LoanerFields &) const = default;
};

// A shop device lent to a customer while the customer's own device is in repair.
struct Loaner : LoanerFields {
    bool operator==(const Loaner &) const = default;

    // "Leihgerät 1   X1   3569...": name, model and IMEI, three blanks apart.
    QString toString() const;

    static Loaner fromEntity(const LoanerEntity &entity);
    LoanerEntity toEntity() const;
};
Q_DECLARE_METATYPE(Loaner)
