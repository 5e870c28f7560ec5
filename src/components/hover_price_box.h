#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

class QLabel;
class QPainter;

// A price display. Hidden amounts show "••••" until the mouse is over the box; a shown, enabled,
// non-zero amount is "active": filled with the active colour and written in white.
class HoverPriceBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal textOpacity READ textOpacity WRITE setTextOpacity)

public:
    struct Options {
        QColor activeColor{};     // invalid: green
        QColor backgroundColor{}; // invalid: the panel colour darkened to 95 %
        bool center = true;
        bool enabled = true;
        bool euro = true;
        bool hidden = false;
        int horizontalPadding = 0;
        int minWidth = 100;
        QString title{};
        int verticalPadding = 5;
    };

    HoverPriceBox(double amount, const Options &options, QWidget *parent = nullptr);

    void setAmount(double amount);
    double amount() const { return m_amount; }
    bool isAmountShown() const;
    bool isActive() const;
    QString displayedText() const;
    QColor boxColor() const;

    qreal textOpacity() const { return m_textOpacity; }
    void setTextOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A box that is only looked at, drawn without a widget (a list's cells): the size it takes and
    // the box itself, as a box of these options with `font` as its font shows at rest.
    static QSize sizeFor(double amount, const Options &options, const QFont &font);
    static void paintAtRest(QPainter *painter, const QRect &rect, double amount, const Options &options);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);
    static void paintBox(QPainter &painter, const QRectF &area, double amount, const Options &options, bool shown,
                         qreal textOpacity);

    double m_amount;
    Options m_options;
    bool m_hovered = false;
    qreal m_textOpacity = 1.0;
};

HoverPriceBox *priceBox(double amount, const HoverPriceBox::Options &options = {}, QWidget *parent = nullptr);
