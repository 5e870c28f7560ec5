#pragma once

#include <array>

#include <QLayout>
#include <QList>

namespace invoices {

// The invoice editor's table of lines is made of blocks laid out apart, the headings one of them: a
// block laid out lays out its own cells only. Where a column stands is decided by the width alone,
// the same for every block, never by a block's contents, so that the columns of all blocks line up.
class InvoiceLinesLayout : public QLayout {
public:
    // Pos, Nummer, Produkt, Anzahl, Steuersatz, Einzelpreis, Gesamtpreis, edit, remove.
    static constexpr int columnCount = 9;
    static constexpr int columnSpacing = 8;
    static constexpr int rowSpacing = 6;

    struct Span {
        int x = 0;
        int width = 0;
    };
    // Where each column stands in a table `width` wide: the two button columns 32 wide, the rest
    // shared out in the proportions 1:1:3:1:1:1:1.
    static std::array<Span, columnCount> columns(int width);

    explicit InvoiceLinesLayout(QWidget *parent);
    ~InvoiceLinesLayout() override;
    InvoiceLinesLayout(const InvoiceLinesLayout &) = delete;
    InvoiceLinesLayout &operator=(const InvoiceLinesLayout &) = delete;

    // A row holds a cell per column from the first. The widgets become children of the layout's
    // widget; removing a row leaves its widgets alone.
    void addRow(const QList<QWidget *> &cells);
    void replaceRow(int row, const QList<QWidget *> &cells);
    void removeRow(int row);
    // The row holding `cell`, or -1.
    int rowOf(const QWidget *cell) const;
    // Has the cells of `row` measure themselves as the layout asks of them in a table `width` wide.
    // Measuring a cell's text costs more than building it; each cell keeps what it measured until it
    // changes, so that laying out the block later only reads it, and the measuring is done (and
    // timed) where the row is built.
    void measureRow(int row, int width) const;
    int rowCount() const { return int(m_rows.size()); }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    using Row = std::array<QLayoutItem *, columnCount>;
    Row rowOfWidgets(const QList<QWidget *> &cells);
    // The height of each row in a table `width` wide; the last width asked for is kept.
    const QList<int> &rowHeights(int width) const;

    QList<Row> m_rows;
    mutable int m_heightsWidth = -1;
    mutable QList<int> m_heights;
    mutable QSize m_sizeHint;
    mutable QSize m_minimumSize;
};

} // namespace invoices
