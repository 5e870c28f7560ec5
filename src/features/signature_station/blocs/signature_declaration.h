#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "shop_repository/models/shop_notice.h"
#include "signature_repository/models/job_to_sign.h"

namespace signature_station {

// What the customer signs for, as the signature page words it for a request.
struct SignatureDeclaration {
    // "Sie  (Lea Sommer) unterschreiben für:"
    QString intro;
    // The bullets in order; an empty text stands for an empty line.
    QStringList lines;
    // Purchases carry no notices block.
    bool showNotices = true;
    // The shop's notices for the request's device and errors, in the shop's order.
    QList<ShopNotice> notices;

    bool operator==(const SignatureDeclaration &) const = default;
};

SignatureDeclaration signatureDeclaration(const JobToSign &request, bool showImeiLabel,
                                          const QList<ShopNotice> &shopNotices);

} // namespace signature_station
