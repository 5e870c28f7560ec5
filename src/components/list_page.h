#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/bloc/paged_list.h" // listPageSize

class QPainter;
class QWidget;

// What the paged list view reads of a list page's state.
struct ListPageState {
    int offset = 0;
    int totalDocumentCount = 0;
    QString query{};
    bool loading = false;

    bool operator==(const ListPageState &) const = default;
};

// Reads the members every list page's state offers: `offset`, `totalDocumentCount`, `query` and
// `status`, which equals `loadingStatus` while a page is being loaded.
template <typename State, typename Status> ListPageState listPageStateOf(const State &state, Status loadingStatus)
{
    return {static_cast<int>(state.offset), static_cast<int>(state.totalDocumentCount), state.query,
            state.status == loadingStatus};
}

// One cell of a list row. `text` is what the cell says: the table shows it unless `widget` builds a
// richer element (status chips, row actions) or `paint` draws one, and the narrow layout's cards read it
// as the line's text. An element that is only looked at (a badge, an avatar) is better drawn: the table
// paints it in `paintSize`, placed in the cell by `alignment` as a widget of that size would be, with no
// widget of its own to build, style and lay out; the row's clicks and tool tip are the cell's.
struct TableCell {
    QString text{};
    QString toolTip{};
    // The cell's own text colour (invalid: the row's, see `ListPage::rowColor`, else the view's): of its
    // text and, for a widget, of the text roles of its palette. A hovered row has the view's hover fill
    // and shows the view's colours instead. A narrow layout's card is not filled with the row's colour
    // and shows only a colour of the cell's own.
    QColor foreground{};
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QWidget *(QWidget *parent)> widget{};
    std::function<void(QPainter *painter, const QRect &rect)> paint{};
    QSize paintSize{};
    // A drawn element that gives way in a cell narrower (or lower) than `paintSize`, drawn in and cut to
    // the room it gets, as a widget without a minimum size is; otherwise it keeps its size and what
    // reaches past the cell is cut off there.
    bool paintShrinks = false;
    // The least width the element needs to show what matters of it (a picture beside its text): a
    // fitted column that gives way in a narrow table stops there rather than cut the element.
    int minimumWidth = 0;
    // A widget that a later page can take over: the table keeps the widgets of a page it leaves, and a
    // cell of the next page with the same `reuseKey` gets one of them through `rebind`, which gives it
    // this record's content (its text, state and what a click does) as `widget` would have built it.
    // Building, styling and destroying the widgets of every page held the list for longer than a frame.
    // Widgets of one key must differ only in what `rebind` sets.
    QString reuseKey{};
    std::function<void(QWidget *widget)> rebind{};
};

// What the paged list view needs of a list page. Records are addressed by their position in the
// current page (0 to recordCount() - 1). The view calls the actions only from user input and the
// readers while it redraws, so readers must be cheap and free of side effects. Optional abilities
// are announced by the `has...` readers; without them the matching controls are not shown.
class ListPage {
public:
    virtual ~ListPage() = default;

    virtual ListPageState listState() const = 0;
    virtual int recordCount() const = 0;
    // The headings of the data columns; every column is at least as wide as its heading.
    virtual QStringList dataColumns() const = 0;
    virtual QList<TableCell> cells(int record) const = 0;
    // A fixed width for a data column; 0 lets it share the remaining width.
    virtual int columnWidth(int column) const
    {
        Q_UNUSED(column);
        return 0;
    }
    // Which data columns give way when the table is narrower than its columns need: 0 stays, higher
    // numbers hide first. A table that still does not fit scrolls sideways.
    virtual int columnHidePriority(int column) const
    {
        Q_UNUSED(column);
        return 0;
    }
    // A row's background, or none. The table writes the row's cells in the colour that reads on it
    // (dark or white), unless a cell has a colour of its own.
    virtual std::optional<QColor> rowColor(int record) const
    {
        Q_UNUSED(record);
        return std::nullopt;
    }
    virtual bool isSelected(int record) const
    {
        Q_UNUSED(record);
        return false;
    }
    // False greys out the add button (pages pass false while their holder is in its error status).
    virtual bool canAdd() const { return true; }
    // A multiple selection is under way: a row tap selects instead of opening.
    virtual bool selectionActive() const { return true; }

    // Loads the page that starts at `offset` with the search text `query`.
    virtual void changePage(int offset, const QString &query) = 0;
    // Opens the editor of a new record (none) or of the given record.
    virtual void addElement(std::optional<int> record) = 0;

    virtual bool hasQuery() const { return false; }
    virtual void queryData(const QString &text, bool reset)
    {
        Q_UNUSED(text);
        Q_UNUSED(reset);
    }
    // Extra work before a reload; the reload itself is `changePage` with the current offset and query.
    virtual void onReload() {}
    virtual bool hasSelect() const { return false; }
    virtual void selectElement(int record) { Q_UNUSED(record); }
    virtual bool hasCsvExport() const { return false; }
    virtual void csvExport() {}
    virtual bool hasCsvImport() const { return false; }
    virtual void csvImport() {}
};
