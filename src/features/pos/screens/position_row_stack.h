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
class PositionRowStack : public QWidget {
public:
    // `rightMargin` is kept free right of the rows: the scroll bar's place, which it takes while it shows.
    PositionRowStack(int rightMargin, QWidget *parent = nullptr);

    // `row` becomes the stack's child, shown at `at`.
    void insertRow(qsizetype at, QWidget *row);
    // The row at `at` leaves the stack's order (it stays its child until deleted); the rows below move up.
    QWidget *takeRow(qsizetype at);
    qsizetype count() const { return m_rows.size(); }
    QWidget *rowAt(qsizetype at) const { return m_rows.at(at).widget; }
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

    int rowWidth() const;
    int spacing() const;
    void measure(Row &row) const;
    const QScrollBar *bar() const;
    int barWidth() const;
    bool barShown() const;
    // Measures the rows not measured at the present width, moves the rows whose place or height
    // changed, and asks the scroll area for room when the whole height changed.
    void arrange();

    QList<Row> m_rows;
    int m_rightMargin;
    int m_height = 0; // of all rows with their spacing
    int m_leastRowWidth = 0;
    int m_widestRow = 0; // the largest least width of a row
    int m_measuredWidth = -1;
};

} // namespace pos
