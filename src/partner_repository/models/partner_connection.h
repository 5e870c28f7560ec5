#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "partner_repository/models/partner_configuration.h"

struct PartnerConnectionEntity;

// The fields that the model and its wire entity share.
struct PartnerConnectionFields {
    PartnerConfiguration configuration;
    QString userId;
    QDateTime accessExpires; // when the backend's tokens at the partner expire
    QDateTime refreshExpires;
    QString connectionId;

    bool operator==(const PartnerConnectionFields &) const = default;
};

// A connection of the shop to a partner service. The backend holds the partner's tokens; the program
// only shows their expiry.
struct PartnerConnection : PartnerConnectionFields {
    static PartnerConnection fromEntity(const PartnerConnectionEntity &entity);
    PartnerConnectionEntity toEntity() const;

    bool operator==(const PartnerConnection &) const = default;
};

Q_DECLARE_METATYPE(PartnerConnection)
