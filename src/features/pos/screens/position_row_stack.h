#pragma once

#include <QList>
#include <QWidget>

class QScrollBar;

namespace pos {

// The cart's rows one under the other, each as wide as the stack and as high as it asks for at that
// width, a row's spacing apart, ending where the last row ends. A box layout measures and places every
// row again whenever one comes, goes or changes; this stack measures only the row that did, and moves
// the rows below it only when its height changed, so a change of a long cart costs what it costs in a
// short one. A row breaks its texts to the width it gets, and
// the cart's column keeps its width however many rows it holds: from its first row on the stack asks
// for the width a row of ordinary amounts needs and for the scroll bar's room, whether the bar shows or
// not, and for more only where a row needs more.
// The rows stand in blocks of a few dozen, each a child widget of the stack: a row whose height changed
// moves the rows below it in its own block and the blocks below, and Qt's paint walks the blocks and
// the rows of the blocks it paints, not every row. A row never changes its block once in it, so that
// it keeps its focus and its place in the focus chain; every row stays shown, so Tab reaches each.
class PositionRowStack : public QWidget {
public:
    // `rightMargin` is kept free right of the rows: the scroll bar's place, which it takes while it shows.
    PositionRowStack(int rightMargin, QWidget *parent = nullptr);

    // `row` becomes the stack's child, shown at `at`.
    void insertRow(qsizetype at, QWidget *row);
    // The row at `at` leaves the stack's order; the rows below move up. It stays within the stack, and
    // the taker deletes it or puts it in again within the turn: a block left empty is deleted later,
    // with whatever it still holds.
    QWidget *takeRow(qsizetype at);
    qsizetype count() const { return m_count; }
    QWidget *rowAt(qsizetype at) const;
    // The width any row may need: the stack's least width beside its right margin.
    void setLeastRowWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        QWidget *widget = nullptr;
        int height = 0;
        int leastWidth = 0;
        bool measured = false;
    };
    // Rows placed within `widget`; `height` and `widest` hold while `arranged`.
    struct Block {
        QWidget *widget = nullptr;
        QList<Row> rows;
        int height = 0;
        int widest = 0;
        bool arranged = false;
    };
    // The block holding the stack's row at `at` and the row's place in it.
    struct Place {
        qsizetype block = 0;
        qsizetype row = 0;
    };

    int rowWidth() const;
    int spacing() const;
    void measure(Row &row) const;
    const QScrollBar *bar() const;
    int barWidth() const;
    bool barShown() const;
    // Measures the rows not measured at the present width, moves the rows whose place or height
    // changed, and asks the scroll area for room when the whole height changed.
    void arrange();
    // Places the rows of `block` one under the other, measuring those not measured.
    void arrangeBlock(Block &block, int width, int gap) const;
    Place placeOf(qsizetype at) const;
    // The block a row at `at` goes into: a full block gets a new one beside it when the row comes at
    // its edge, so that rows added at the end fill new blocks.
    Place placeForNew(qsizetype at);

    QList<Block> m_blocks;
    qsizetype m_count = 0;
    int m_rightMargin;
    int m_height = 0; // of all rows with their spacing
    int m_leastRowWidth = 0;
    int m_widestRow = 0; // the largest least width of a row
    int m_measuredWidth = -1;
};

} // namespace pos
