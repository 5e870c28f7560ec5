#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "components/hover_button.h"
#include "components/icons.h"

class BusyIndicator;

// The button used throughout the program: a rounded, slightly raised box in the primary colour with
// an optional icon and a label. A disabled button is grey and does not react. A busy button keeps its
// colour, shows a turning progress arc in place of its content and takes no press.
class ContainerIconButton : public HoverButton {
    Q_OBJECT

public:
    struct Options {
        QString text{};
        QString tooltip{};
        std::optional<IconKind> icon{};
        bool saveIcon = false;   // without an icon, show the save icon
        bool saveSuffix = false; // append " speichern" to the label
        QColor background{};     // invalid: the theme's primary colour
        QColor foreground{};     // invalid: the colour on primary
        bool small = false;      // normal weight and size instead of bold at 1.2 times the size
        int verticalPadding = 7;
        int horizontalPadding = 30;
        bool expand = false;
        bool enabled = true;
        bool narrowLayout = false; // the label wraps within the available width
    };

    explicit ContainerIconButton(const Options &options, QWidget *parent = nullptr);
    explicit ContainerIconButton(const QString &text = {}, QWidget *parent = nullptr);

    // The label as shown, with the save suffix applied.
    QString label() const;
    void setLabel(const QString &text);
    void setIconKind(std::optional<IconKind> icon);
    void setBackground(const QColor &color);
    void setForeground(const QColor &color);
    void setPadding(int horizontal, int vertical);
    void setNarrowLayout(bool narrow);
    void setBusy(bool busy);
    bool isBusy() const;

    // The fill as painted: the background colour, or grey when disabled.
    QColor effectiveBackground() const;
    QColor effectiveForeground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    void placeBusyIndicator();

    QFont labelFont() const;
    std::optional<IconKind> shownIcon() const;
    int iconSize() const;
    QSize contentSize(int maxTextWidth) const;

    Options m_options;
    BusyIndicator *m_busy = nullptr; // shown while busy
};
