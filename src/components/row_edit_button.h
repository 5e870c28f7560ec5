#pragma once

#include <QToolButton>

// A list row's edit sign: a flat button whose pencil is drawn in a colour of its palette (the link
// colour for the accent, else the button text colour) and drawn again when the palette changes. So it
// takes a coloured row's ink and the hover's colours as the row's texts do, and follows the theme. A
// badge in the pencil's corner marks a record that wants attention.
class RowEditButton : public QToolButton {
public:
    // `size` is the button's fixed square side; the pencil is `iconSize` wide.
    RowEditButton(bool accent, int size, int iconSize, QWidget *parent = nullptr);

    void setBadge(bool badge);

protected:
    void changeEvent(QEvent *event) override;

private:
    void drawIcon();

    bool m_accent;
    bool m_badge = false;
};
