#pragma once

#include "components/item_list_layout.h"

// Lays its items out in rows that wrap at the available width, like words in a paragraph: the
// dashboard's figure and worker cards, the onboarding wizard's category tiles.
class FlowLayout : public ItemListLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 20, int verticalSpacing = 20);

    // Rows centred in the available width instead of starting at the left.
    void setCentered(bool centered);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // Deletes every item and its widget.
    void clear();

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_horizontalSpacing;
    int m_verticalSpacing;
    bool m_centered = false;
};
