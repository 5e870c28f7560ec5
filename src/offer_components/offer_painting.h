#pragma once

#include <QFont>
#include <QPixmap>
#include <QRectF>

#include "offer_repository/models/offer.h"

class QPainter;

// How one offer is drawn; shared by the tile and the full-screen form.
struct OfferLook {
    // Lines 1 and 3 at `baseSize` x `scale`, line 2 bold at `baseSize` x `scale` x 2.5.
    double baseSize = 14;
    double scale = 1;
    // 0: no limit.
    int maxLinesPerText = 0;
    // Lines 1 and 3 start at the left of their own centred box instead of being centred line by line.
    bool startAlignedOuterLines = false;
};

// The factor of the default text size: screen width / cards per row / 16 x 0.04 for lines 1 and 3, and
// x 0.1 for line 2.
double offerTextScale(double screenWidth, int cardsPerRow, bool secondLine);

bool allLinesEmpty(const Offer &offer);
QColor offerColor(quint32 argb);

// The noise texture laid at 10 % over an offer's background.
const QPixmap &offerNoise();

// The three lines in the offer's text colour, as a centred column.
void paintOfferTexts(QPainter &painter, const QRectF &area, const Offer &offer, const OfferLook &look);
