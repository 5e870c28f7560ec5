#pragma once

#include <optional>

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "components/icons.h"
#include "components/kit_button.h"

class QLabel;

// A panel with a coloured icon badge and a bold title, and the given content 15 below.
class IconContainer : public QWidget {
    Q_OBJECT

public:
    IconContainer(const QColor &color, IconKind icon, const QString &title, QWidget *content,
                  QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QColor m_color;
    IconKind m_icon;
    QLabel *m_iconLabel = nullptr;
};

// A label and its value on one line: the title bold and 150 wide, the value right-aligned and cut with
// an ellipsis.
class TitleAndValue : public QWidget {
    Q_OBJECT

public:
    TitleAndValue(const QString &title, const QString &value, const QString &tooltip = {}, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const { return m_value; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_value;
    QLabel *m_valueLabel = nullptr;
};

// A coloured card of the dashboard and the invoice list, 300 by 100: a title and a large value. Where a
// row of cards lacks the room, a card narrows down to `minimumCardWidth` and its value takes a smaller
// type until it fits, rather than being cut or pushed out of sight.
class StatisticsCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString title{};
        std::optional<double> value{};
        bool wholeNumber = false;
        bool euro = false;
        QColor color{};
        IconKind icon = IconKind::euro;
        QString tooltip{};
    };

    static constexpr int minimumCardWidth = 150;

    explicit StatisticsCard(const Options &options, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    void setValue(std::optional<double> value);
    // The value as shown: "1234,50 €", or "1234" for whole numbers.
    QString valueText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitValue();

    Options m_options;
    QLabel *m_title = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_help = nullptr;
};

// A key of the till's and the stamping terminal's keypad.
class NumpadButton : public KitButton {
    Q_OBJECT

public:
    NumpadButton(const QString &label, std::optional<IconKind> icon = std::nullopt, QWidget *parent = nullptr);

    void setForeground(const QColor &color); // invalid: the colour on surface
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter, const QRectF &inner) override;

private:
    QString m_label;
    std::optional<IconKind> m_icon;
    QColor m_foreground;
};

// What the payment choices share: an icon and a title, and whether this is the chosen one; the icon
// shows in the primary colour while chosen.
class IconChoice : public KitButton {
public:
    bool isChosen() const { return m_chosen; }
    QString title() const { return m_title; }

protected:
    IconChoice(IconKind icon, const QString &title, QWidget *parent);

    QPixmap iconPixmap(int size) const;

    IconKind m_icon;
    QString m_title;
    bool m_chosen = false;
};

// A payment method tile: its border shows when its title is the selected one, fading in 200 ms.
class PaymentMethod : public IconChoice {
    Q_OBJECT

public:
    PaymentMethod(IconKind icon, const QString &title, QWidget *parent = nullptr);

    void setSelectedTitle(const QString &selected);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter, const QRectF &inner) override;
};

// A payment type choice of the invoice payment dialog; pressing reports the title.
class PaymentTypeBox : public IconChoice {
    Q_OBJECT

public:
    PaymentTypeBox(IconKind icon, const QString &title, QWidget *parent = nullptr);

    void setSelectedType(const QString &selected);
    QSize sizeHint() const override;

Q_SIGNALS:
    void typeChosen(const QString &title);

protected:
    void paintContent(QPainter &painter, const QRectF &inner) override;
};

// A square raised icon button of the till's position column; the label is its tooltip.
class PosPaymentButton : public KitButton {
    Q_OBJECT

public:
    PosPaymentButton(IconKind icon, const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter, const QRectF &inner) override;

private:
    IconKind m_icon;
};
