#pragma once

#include <optional>

#include <QByteArray>
#include <QPixmap>
#include <QWidget>

#include "media_components/pdf_page.h"
#include "offer_repository/models/offer.h"

// One offer as a tile: a gradient or its background picture, with up to three lines of text. A
// disabled offer is drawn half transparent.
class QPainter;

class OfferCard : public QWidget {
    Q_OBJECT

public:
    // `cardsPerRow` (at least 1) scales the texts; `previewImage` replaces the offer's picture (the
    // editor passes the one being edited). `download` loads the picture at the offer's address.
    OfferCard(Offer offer, int cardsPerRow = 1, std::optional<QByteArray> previewImage = std::nullopt,
              BinaryDownloader download = {}, QWidget *parent = nullptr);

    const Offer &offer() const { return m_offer; }
    double tileOpacity() const { return m_offer.enabled ? 1.0 : 0.5; }
    // The picture is shown (loaded or given) instead of the gradient.
    bool usesPicture() const;
    bool isDarkened() const;
    const QPixmap &picture() const { return m_picture; }
    // The factor of the default text size for line 1 and 3 (`secondLine` false) or line 2, at the
    // current width of the window.
    double textScale(bool secondLine) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintTile(QPainter &painter);

    Offer m_offer;
    int m_cardsPerRow;
    std::optional<QByteArray> m_previewImage;
    QPixmap m_picture;
};

// The same offer over the whole screen of the television display, whose own background (the
// gradient, or white behind a picture) lies beneath it. Disabled offers are drawn like enabled ones.
class FullScreenOfferCard : public QWidget {
    Q_OBJECT

public:
    explicit FullScreenOfferCard(Offer offer, BinaryDownloader download = {}, QWidget *parent = nullptr);

    const Offer &offer() const { return m_offer; }
    double tileOpacity() const { return 1.0; }
    bool isDarkened() const;
    double textScale(bool secondLine) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Offer m_offer;
    QPixmap m_picture;
};
