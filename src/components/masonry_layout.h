#pragma once

#include <QPointer>

#include "components/item_list_layout.h"

// A staggered (masonry) grid: columns of equal width, each item placed under the currently shortest
// column, so tiles of different heights pack without gaps. The column count is a reference width
// divided by the tile width, truncated, at most the item count (and at most `maxColumns` when set),
// at least 1. The reference is the window's width when one is set, else the layout's own width.
class MasonryLayout : public ItemListLayout {
    Q_OBJECT

public:
    explicit MasonryLayout(qreal tileWidth, QWidget *parent = nullptr);

    void setSpacingBoth(int spacing);
    void setMaxColumns(int maxColumns);
    void setWidthReference(QWidget *reference);
    int columnCount() const { return columnsFor(geometry().width()); }
    static int columnsFor(qreal referenceWidth, qreal tileWidth, int itemCount, int maxColumns = 0);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int columnsFor(int ownWidth) const;
    int place(const QRect &rect, bool apply) const;

    qreal m_tileWidth;
    int m_spacing = 20;
    int m_maxColumns = 0;
    QPointer<QWidget> m_reference;
};
