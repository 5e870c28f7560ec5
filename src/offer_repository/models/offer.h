#pragma once

#include <optional>

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include "core/utils/data_backed.h"

class OfferEntity;

struct OfferData {
    QString line1;
    QString line2;
    QString line3;
    // The gradient from left to right and the text colour, as 32-bit ARGB values.
    quint32 color1 = 0;
    quint32 color2 = 0;
    quint32 textColor = 0;
    // The television display hides its job counter while this offer is shown.
    bool disableJobCount = false;
    // Shown on the stations.
    bool enabled = false;
    // Stored file name of the background picture.
    std::optional<QString> backgroundImage;
    // Where the picture is loaded from; filled by the backend, never sent.
    std::optional<QString> backgroundImageUrl;
    QString offerId; // empty until the backend stored the offer

    bool operator==(const OfferData &) const = default;
};

// A promotional tile ("Angebot") shown on the signature station and the television display.
class Offer : public EntityBacked<Offer, OfferData, OfferEntity> {
public:
    using EntityBacked::EntityBacked;

    Offer copyWith(std::optional<QString> backgroundImage = std::nullopt) const;

    bool operator==(const Offer &) const = default;
};

Q_DECLARE_METATYPE(Offer)
