#include "components/custom_data_table.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include <QAbstractTableModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayoutItem>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_data_cell.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/elided_label.h"
#include "components/form_heading.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"

Q_LOGGING_CATEGORY(dataTableConsole, "morvantis.datatable", QtInfoMsg)

namespace {

constexpr int selectionColumnWidth = 50;
constexpr int cellPadding = 20;    // the cells' own space, 10 on each side
constexpr int cellMargin = 10;     // a cell widget's holder's, on each side
constexpr int widestContent = 260; // one long entry does not take the whole row
constexpr int rowHeight = 48;
constexpr int marginRows = 5; // built around the rows in view, so that a short scroll finds them ready
constexpr int hoveredRole = Qt::UserRole + 1;
// Where a cell widget went in an area of a size: the offset in the area, and the area's size.
constexpr char cellPlacementKey[] = "cellPlacement";
// The `reuseKey` of the cell a widget was built for; widgets without one are destroyed with their page.
constexpr char cellReuseKey[] = "cellReuseKey";
// The text colour the table gave a cell widget's palette; absent while the widget has the view's.
constexpr char cellInkKey[] = "cellInk";

int pagesFor(int count)
{
    return (count + listPageSize - 1) / listPageSize;
}

// The width a horizontal box layout with the cell margins asks for its one widget.
int cellWidgetWidth(QWidget *widget)
{
    const QWidgetItem item(widget);
    return qMax(item.sizeHint().width(), item.minimumSize().width()) + 2 * cellMargin;
}

// An element wider than the room between the cell margins gives up the margins, and the text area's
// padding, before anything of it is cut: while it fits `room` (the cell with its text area) it lies
// whole within it, centred, or kept as near to the side it is aligned to as it can be. `inner` is the
// text area less the margins; `alignment` is the visual one.
QRect keptInCell(QRect element, const QRect &inner, const QRect &room, Qt::Alignment alignment)
{
    if (element.width() <= inner.width() || element.width() > room.width())
        return element;
    if (alignment & Qt::AlignLeft)
        element.moveLeft(qMax(room.left(), qMin(element.left(), room.right() - element.width() + 1)));
    else if (alignment & Qt::AlignRight)
        element.moveLeft(qMin(room.right() - element.width() + 1, qMax(element.left(), room.left())));
    else
        element.moveLeft(room.left() + (room.width() - element.width()) / 2);
    return element;
}

// Where a horizontal box layout over `area` less the cell margins puts its one widget: the widget's own
// sizing and the alignment decide within the slot, and a widget that cannot grow to the slot's width
// sits in its middle. A widget wider than the slot takes the margins and the padding up to the cell's
// edges, `room` (keptInCell); what a widget's minimum size pushes past `room` is cut off (for the eye
// and the mouse), as a holder widget of that size around it would cut it.
void placeCellWidget(QWidget *widget, const QRect &area, const QRect &room, Qt::Alignment alignment)
{
    // The view places every cell widget again at each of its layouts (a scroll, a new page's rows):
    // a widget keeps where it went in an area of that size, so that asking it for its sizes (a price
    // box measures its text) is done once.
    const QRect placement = widget->property(cellPlacementKey).toRect(); // offset in the area, area size
    if (placement.isValid() && placement.size() == area.size()) {
        widget->move(area.topLeft() + placement.topLeft());
        return;
    }
    const QRect inner = area.marginsRemoved(QMargins(cellMargin, 0, cellMargin, 0));
    QWidgetItem item(widget);
    item.setAlignment(alignment);
    QRect slot = inner;
    const int widest = item.maximumSize().width();
    if (slot.width() > widest) {
        slot.setLeft(inner.left() + (inner.width() - widest) / 2);
        slot.setWidth(widest);
    }
    item.setGeometry(slot);
    const QRect placed =
        keptInCell(widget->geometry(), inner, room, QStyle::visualAlignment(widget->layoutDirection(), alignment));
    widget->move(placed.topLeft());
    widget->setProperty(cellPlacementKey, QRect(placed.topLeft() - area.topLeft(), area.size()));
    if (!room.contains(placed)) {
        const QRect shown = room.intersected(placed).translated(-placed.topLeft());
        // An empty mask would show it all: a cell too narrow for any of it gets one outside the widget.
        widget->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(shown));
    } else if (!widget->mask().isEmpty())
        widget->clearMask();
}

// Gives a cell widget its cell's own text colour, through the text roles of its palette (Link too: a
// drawing in the accent colour takes it), or with none the view's colours again. A hovered row has the
// hover fill: its widgets, like its drawn texts, take the view's colours while the pointer is over it,
// so that a white text meant for a dark row colour does not stand on the light hover shade.
void applyCellInk(QWidget *widget, const QColor &ink)
{
    if (widget->property(cellInkKey).value<QColor>() == ink)
        return;
    widget->setProperty(cellInkKey, ink.isValid() ? QVariant(ink) : QVariant());
    QPalette palette;
    if (ink.isValid()) {
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Link})
            palette.setColor(role, ink);
    }
    // Only the roles set here are the widget's own; the rest, and all of them without an ink, follow
    // the view's palette.
    widget->setPalette(palette);
}

// A widget built now joins its window's focus chain at the end. One taken over from an earlier page is
// moved there, so that Tab walks a page's cells in the order a new build of them would.
void moveToFocusChainEnd(QWidget *widget)
{
    if (widget->focusPolicy() == Qt::NoFocus)
        return;
    QWidget *window = widget->window();
    QWidget *last = window->previousInFocusChain();
    while (last != window && last != widget && last->focusPolicy() == Qt::NoFocus)
        last = last->previousInFocusChain();
    if (last != window && last != widget)
        QWidget::setTabOrder(last, widget);
}

} // namespace

// The rows of the current page as a table; while the page loads it has none. It reads the page only
// in `reload`: the view asks for data at any time, also while the screen that is the page is being
// destroyed (hiding its children moves the focus and repaints), when the page's own members are gone.
class ListPageModel : public QAbstractTableModel {
public:
    ListPageModel(ListPage &page, bool selectionColumn, QObject *parent)
        : QAbstractTableModel(parent)
        , m_page(page)
        , m_selectionColumn(selectionColumn)
    {
    }

    void reload()
    {
        const QStringList columns = m_page.dataColumns();
        if (columns != m_columns) {
            beginResetModel();
            m_columns = columns;
            clearRows();
            readRows();
            endResetModel();
            return;
        }
        // The same columns: the rows go and come, and the header stays as it is. A reset would reset the
        // header too, which then measures and draws every heading again (an emoji heading loads its
        // glyph's picture each time), on every page and every refresh.
        if (!m_rows.isEmpty()) {
            beginRemoveRows({}, 0, static_cast<int>(m_rows.size()) - 1);
            clearRows();
            endRemoveRows();
        }
        const int count = m_page.listState().loading ? 0 : m_page.recordCount();
        if (count > 0) {
            beginInsertRows({}, 0, count - 1);
            readRows();
            endInsertRows();
        } else {
            readRows();
        }
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size()) + (m_selectionColumn ? 1 : 0);
    }

    // The data column of a view column, or -1 for the selection column.
    int dataColumn(int column) const { return m_selectionColumn ? column - 1 : column; }

    // The text colour of a cell: its own, else its row's on a row in a colour of its own; invalid: the
    // view's.
    QColor ink(const QModelIndex &index) const
    {
        const TableCell *entry = cell(index);
        if (entry && entry->foreground.isValid())
            return entry->foreground;
        return index.row() < m_inks.size() ? m_inks.at(index.row()) : QColor();
    }

    const TableCell *cell(const QModelIndex &index) const
    {
        const int column = dataColumn(index.column());
        if (column < 0 || index.row() >= m_rows.size())
            return nullptr;
        const QList<TableCell> &row = m_rows.at(index.row());
        return column < row.size() ? &row.at(column) : nullptr;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (index.row() >= m_rows.size())
            return {};
        if (role == Qt::BackgroundRole) {
            if (m_selected.at(index.row()))
                return themeColors().hover;
            const QColor &colour = m_colours.at(index.row());
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        if (dataColumn(index.column()) < 0) {
            if (role == Qt::CheckStateRole)
                return m_selected.at(index.row()) ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        const TableCell *entry = cell(index);
        if (!entry)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return entry->widget || entry->paint ? QVariant() : QVariant(entry->text);
        case Qt::AccessibleTextRole:
            return entry->text;
        case Qt::ToolTipRole:
            return entry->toolTip.isEmpty() ? QVariant() : QVariant(entry->toolTip);
        case Qt::ForegroundRole: {
            const QColor colour = ink(index);
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return static_cast<int>(entry->alignment);
        case Qt::FontRole:
            if (entry->bold) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        const int column = dataColumn(section);
        return column < 0 ? QString() : m_columns.value(column);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (dataColumn(index.column()) < 0)
            return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        return Qt::ItemIsEnabled;
    }

    bool setData(const QModelIndex &index, const QVariant &, int role) override
    {
        // The page owns the selection; the check box only asks it to toggle.
        if (role == Qt::CheckStateRole && dataColumn(index.column()) < 0 && m_canSelect) {
            m_page.selectElement(index.row());
            return true;
        }
        return false;
    }

    QStringList columns() const { return m_columns; }

private:
    void clearRows()
    {
        m_rows.clear();
        m_selected.clear();
        m_colours.clear();
        m_inks.clear();
    }

    void readRows()
    {
        if (!m_page.listState().loading) {
            const int count = m_page.recordCount();
            m_rows.reserve(count);
            m_selected.reserve(count);
            m_colours.reserve(count);
            m_inks.reserve(count);
            for (int i = 0; i < count; ++i) {
                m_rows.append(m_page.cells(i));
                const bool selected = m_page.isSelected(i);
                m_selected.append(selected);
                const std::optional<QColor> colour = m_page.rowColor(i);
                m_colours.append(colour && colour->alpha() > 0 ? *colour : QColor());
                // A row in a colour of its own writes in the colour that reads on it, whatever the theme's
                // text colour is; a selected row shows the selection's shade and the theme's colours.
                m_inks.append(m_colours.last().isValid() && !selected ? Theme::contrastingText(m_colours.last())
                                                                      : QColor());
            }
        }
        m_canSelect = m_page.hasSelect();
    }

    ListPage &m_page;
    bool m_selectionColumn;
    QStringList m_columns;
    QList<QList<TableCell>> m_rows;
    QList<bool> m_selected;
    QList<QColor> m_colours; // invalid: the row has no colour of its own
    QList<QColor> m_inks;    // the text colour of a row in a colour of its own; invalid: none
    bool m_canSelect = false;
};

namespace {

// A cell's line of text as drawn at a width: its words, the room it has and its alignment.
struct CellTextKey {
    QString text;
    int width = 0;
    int alignment = 0;

    bool operator==(const CellTextKey &other) const = default;
};

size_t qHash(const CellTextKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.width, key.alignment);
}

// Paints hovered and selected rows in one colour across all cells, and the selection check boxes.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QTableView *view, ListPageModel *model)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_model(model)
    {
    }

    int hoveredRow = -1;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        const ThemeColors &c = themeColors();
        painter->save();
        if (index.row() == hoveredRow)
            painter->fillRect(opt.rect, c.hover);
        else if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid())
            painter->fillRect(opt.rect, background.value<QColor>());
        // The rule under the row, as a line of one pixel would draw it, at a fraction of a line's cost.
        painter->fillRect(QRect(opt.rect.left(), opt.rect.bottom(), opt.rect.width(), 1), c.outline);
        painter->restore();

        if (m_model->dataColumn(index.column()) < 0) {
            paintCheckBox(painter, opt.rect, index.data(Qt::CheckStateRole).toInt() == Qt::Checked);
            return;
        }
        if (const TableCell *cell = m_model->cell(index); cell && cell->paint) {
            paintElement(painter, opt, *cell);
            return;
        }
        opt.backgroundBrush = Qt::NoBrush;
        // A hovered row has the hover fill, so it takes the theme's text colour, not the row's own.
        if (!opt.palette.color(QPalette::Text).isValid() || !index.data(Qt::ForegroundRole).isValid() ||
            index.row() == hoveredRow)
            opt.palette.setColor(QPalette::Text, c.onSurface);
        opt.textElideMode = Qt::ElideRight;
        if (paintText(painter, opt))
            return;
        QStyle *style = m_view->style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_view);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(rowHeight);
        size.setWidth(size.width() + 20);
        return size;
    }

    // A cell widget sits in the cell's text area within the cell margins, sized and aligned as a box
    // layout of that area would place it. The widget is the view's child itself: a holder widget with
    // a layout around each one cost as much to create, style and lay out as the widgets it held.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        const TableCell *cell = m_model->cell(index);
        if (!cell) {
            QStyledItemDelegate::updateEditorGeometry(editor, option, index);
            return;
        }
        QStyleOptionViewItem area = option;
        initStyleOption(&area, index);
        area.showDecorationSelected =
            editor->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, editor);
        const QRect text = m_view->style()->subElementRect(QStyle::SE_ItemViewItemText, &area, m_view);
        placeCellWidget(editor, text, text | option.rect, cell->alignment);
    }

    // The view lets go of its cell widgets when its rows change (a new page, a refresh). Those a later
    // page can take over are kept, hidden and nameless, so that looking for a page's widgets by name
    // finds only those in view; the others go.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        const QString key = editor->property(cellReuseKey).toString();
        if (key.isEmpty()) {
            QStyledItemDelegate::destroyEditor(editor, index);
            return;
        }
        m_spares[key].append({editor, editor->objectName()});
        editor->setObjectName(QString());
    }

    // A kept widget of the key, named again, or none.
    QWidget *takeSpare(const QString &key)
    {
        const auto found = m_spares.find(key);
        if (found == m_spares.end())
            return nullptr;
        while (!found->isEmpty()) {
            const Spare spare = found->takeFirst();
            if (spare.widget) {
                spare.widget->setObjectName(spare.name);
                return spare.widget;
            }
        }
        return nullptr;
    }

    // The kept widgets no row took.
    void dropSpares()
    {
        for (const QList<Spare> &spares : std::as_const(m_spares)) {
            for (const Spare &spare : spares) {
                if (spare.widget)
                    spare.widget->deleteLater();
            }
        }
        m_spares.clear();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // The whole selection cell toggles, not only the small box.
        if (m_model->dataColumn(index.column()) < 0 && event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint()))
                return model->setData(index, {}, Qt::CheckStateRole);
        }
        return false;
    }

private:
    // A cell's one line of text, drawn where the style's item drawing puts it (within the cell's padding
    // and the style's text margin, aligned, elided at the right) and as it lays it out, from layouts
    // kept for each text and width. The style measures and lays out a cell's text several times at each
    // paint, and looks its rules up for every cell: a page of new rows took longer than a frame. False
    // for what only the style draws (several lines, right to left, a check box or an icon).
    bool paintText(QPainter *painter, const QStyleOptionViewItem &opt) const
    {
        constexpr QStyleOptionViewItem::ViewItemFeatures styled = QStyleOptionViewItem::WrapText |
                                                                  QStyleOptionViewItem::HasCheckIndicator |
                                                                  QStyleOptionViewItem::HasDecoration;
        if ((opt.features & styled) || opt.direction != Qt::LeftToRight || opt.textElideMode != Qt::ElideRight ||
            (opt.state & (QStyle::State_Selected | QStyle::State_Editing)) || opt.text.contains(QChar::LineSeparator) ||
            opt.text.contains(QLatin1Char('\n')))
            return false;
        if (opt.text.isEmpty())
            return true;
        const bool bold = opt.font.bold();
        QStyle *style = m_view->style();
        if (style != m_textStyle || opt.state != m_textState) {
            m_textStyle = style;
            m_textState = opt.state;
            m_textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, m_view) + 1;
            // The item's padding (the style sheet's): the room the style gives an item without a text.
            QStyleOptionViewItem empty = opt;
            empty.text.clear();
            empty.features &= ~QStyleOptionViewItem::HasDisplay;
            empty.showDecorationSelected = true;
            const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &empty, m_view);
            m_textPadding = QMargins(room.left() - opt.rect.left(), room.top() - opt.rect.top(),
                                     opt.rect.right() - room.right(), opt.rect.bottom() - room.bottom());
        }
        // Plain and bold texts are kept apart, each for the font it was measured in.
        QHash<QString, QSizeF> &sizes = m_textSizes[bold];
        QHash<CellTextKey, std::shared_ptr<QTextLayout>> &layouts = m_textLayouts[bold];
        constexpr qsizetype kept = 2048;
        if (opt.font != m_textFonts[bold] || sizes.size() > kept || layouts.size() > kept) {
            m_textFonts[bold] = opt.font;
            sizes.clear();
            layouts.clear();
        }

        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        const auto layOut = [&](const QString &text, int width) {
            auto layout = std::make_shared<QTextLayout>(text, opt.font);
            layout->setTextOption(textOption);
            layout->beginLayout();
            QTextLine line = layout->createLine();
            if (line.isValid()) {
                line.setLineWidth(qMax(0, width));
                line.setPosition(QPointF(0, 0));
            }
            layout->endLayout();
            return layout;
        };

        // The text's natural width and its line's height.
        auto size = sizes.constFind(opt.text);
        if (size == sizes.cend()) {
            const std::shared_ptr<QTextLayout> measured = layOut(opt.text, opt.rect.width());
            const QTextLine line = measured->lineAt(0);
            size = sizes.insert(opt.text, QSizeF(line.naturalTextWidth(), line.height()));
        }

        // The cell's padding, then the room the style gives the text: all of it, or the text's own size
        // (with its margins) aligned in it.
        const QRect display = opt.rect.marginsRemoved(m_textPadding);
        QRect textRect = display;
        if (!opt.showDecorationSelected) {
            const QSize needed(qCeil(size->width()) + 2 * m_textMargin, qCeil(size->height()));
            textRect =
                QStyle::alignedRect(opt.direction, opt.displayAlignment, needed.boundedTo(display.size()), display);
        }
        textRect.adjust(m_textMargin, 0, -m_textMargin, 0);

        const CellTextKey key{opt.text, textRect.width(), int(opt.displayAlignment)};
        auto layout = layouts.constFind(key);
        if (layout == layouts.cend()) {
            const QString shown = size->width() > textRect.width()
                                      ? QFontMetrics(opt.font).elidedText(opt.text, Qt::ElideRight, textRect.width())
                                      : opt.text;
            layout = layouts.insert(key, layOut(shown, textRect.width()));
        }
        const QSize lineSize = (*layout)->boundingRect().size().toSize();
        const QRect lineRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, lineSize, textRect);

        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setPen(opt.palette.color(group, QPalette::Text));
        (*layout)->draw(painter, QPointF(textRect.x(), lineRect.top()));
        painter->restore();
        return true;
    }

    // Where a cell widget of the element's size would sit: the view gives a cell widget the cell's text
    // area, and its holder places it there within its margins by the cell's alignment.
    void paintElement(QPainter *painter, const QStyleOptionViewItem &option, const TableCell &cell) const
    {
        QStyleOptionViewItem area = option;
        area.showDecorationSelected = true;
        const QRect holder = m_view->style()->subElementRect(QStyle::SE_ItemViewItemText, &area, m_view);
        const QRect inner = holder.marginsRemoved(QMargins(cellMargin, 0, cellMargin, 0));
        const QSize placed = cell.paintSize.boundedTo(inner.size());
        const Qt::Alignment alignment = QStyle::visualAlignment(m_view->layoutDirection(), cell.alignment);
        int x = inner.x();
        int y = inner.y();
        if (alignment & Qt::AlignRight)
            x += inner.width() - placed.width();
        else if (!(alignment & Qt::AlignLeft))
            x += (inner.width() - placed.width()) / 2;
        if (alignment & Qt::AlignBottom)
            y += inner.height() - placed.height();
        else if (!(alignment & Qt::AlignTop))
            y += (inner.height() - placed.height()) / 2;
        const QRect room = holder | option.rect;
        const QRect element =
            keptInCell(QRect(QPoint(x, y), cell.paintShrinks ? placed : cell.paintSize), inner, room, alignment);
        painter->save();
        // What reaches past the cell is cut off there, as a cell widget of that size is.
        painter->setClipRect(cell.paintShrinks ? element.intersected(room) : room, Qt::IntersectClip);
        painter->setFont(option.font);
        cell.paint(painter, element);
        painter->restore();
    }

    static void paintCheckBox(QPainter *painter, const QRect &cell, bool checked)
    {
        const ThemeColors &c = themeColors();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box(cell.center().x() - 9, cell.center().y() - 9, 18, 18);
        if (checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(c.primary);
            painter->drawRoundedRect(box, 4, 4);
            painter->setPen(QPen(c.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(box.left() + 4.5, box.center().y() + 0.5);
            tick.lineTo(box.left() + 7.8, box.bottom() - 5);
            tick.lineTo(box.right() - 4, box.top() + 5);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        } else {
            QColor border = c.muted;
            border.setAlphaF(0.7);
            painter->setPen(QPen(border, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
        }
        painter->restore();
    }

    struct Spare {
        QPointer<QWidget> widget;
        QString name;
    };

    QTableView *m_view;
    ListPageModel *m_model;
    // What `paintText` measured in the style, and measured and laid out in the fonts (plain and bold).
    mutable QStyle *m_textStyle = nullptr;
    mutable QFont m_textFonts[2];
    mutable QStyle::State m_textState;
    mutable int m_textMargin = 0;
    mutable QMargins m_textPadding;
    mutable QHash<QString, QSizeF> m_textSizes[2];
    mutable QHash<CellTextKey, std::shared_ptr<QTextLayout>> m_textLayouts[2];
    // In the order they were built, so that the next page's rows take them in the same order.
    mutable QHash<QString, QList<Spare>> m_spares;
};

QToolButton *pagerButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setMinimumSize(34, 34);
    return button;
}

} // namespace

CustomDataTable::CustomDataTable(ListPage &page, DataTableOptions options, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("customDataTable"));
    auto *layout = new QVBoxLayout(this);
    if (m_options.narrowLayout)
        layout->setContentsMargins(8, 10, 8, 10);
    else
        layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    buildHeader(layout);

    m_statisticScroll = stripScrollArea(this, QStringLiteral("statisticRow"), Qt::Horizontal);
    // Cards narrow to share the row (StatisticsCard): none is pushed out of sight behind a scroll.
    m_statisticScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statisticLayout = new QHBoxLayout(m_statisticScroll->widget());
    m_statisticLayout->setContentsMargins(0, 0, 0, 0);
    m_statisticLayout->setSpacing(0);
    m_statisticLayout->addStretch();
    m_statisticScroll->hide();
    layout->addWidget(m_statisticScroll);

    if (m_page.hasQuery())
        buildSearchPanel(layout);
    buildListPanel(layout);
    restyle();
    refresh();
}

CustomDataTable::~CustomDataTable()
{
    qCDebug(dataTableConsole) << "disposing of datatable";
}

void CustomDataTable::buildHeader(QVBoxLayout *layout)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    if (m_options.backButton || m_options.narrowLayout) {
        m_leadingButton = new QToolButton(this);
        m_leadingButton->setObjectName(m_options.backButton ? QStringLiteral("backButton")
                                                            : QStringLiteral("menuButton"));
        m_leadingButton->setAutoRaise(true);
        m_leadingButton->setCursor(Qt::PointingHandCursor);
        m_leadingButton->setIconSize(QSize(26, 26));
        m_leadingButton->setToolTip(m_options.backButton ? QStringLiteral("Zurück") : QStringLiteral("Menü"));
        connect(m_leadingButton, &QToolButton::clicked, this, &CustomDataTable::settingsRequested);
        header->addWidget(m_leadingButton);
    }
    m_title = new ElidedLabel(m_options.title.value_or(m_options.noun.nominativePlural()), this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(headingStyle.font(font()));
    // Stretched, the title gives up its width down to its first letters before the buttons start to scroll.
    header->addWidget(m_title, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);

    const auto iconButton = [this](const QString &name, IconKind icon, const QString &tooltip) {
        auto *button = new ContainerIconButton(
            {.tooltip = tooltip, .icon = icon, .verticalPadding = 8, .horizontalPadding = 10}, this);
        button->setObjectName(name);
        button->setAccessibleName(tooltip);
        return button;
    };
    if (m_page.hasCsvExport()) {
        m_exportButton = iconButton(QStringLiteral("exportButton"), IconKind::upload, QStringLiteral("Exportieren"));
        connect(m_exportButton, &ContainerIconButton::clicked, this, [this] { m_page.csvExport(); });
        buttons->addWidget(m_exportButton);
    }
    if (m_page.hasCsvImport()) {
        m_importButton = iconButton(QStringLiteral("importButton"), IconKind::download, QStringLiteral("Importieren"));
        connect(m_importButton, &ContainerIconButton::clicked, this, [this] { m_page.csvImport(); });
        buttons->addWidget(m_importButton);
    }
    m_reloadButton = iconButton(QStringLiteral("reloadButton"), IconKind::update, QStringLiteral("Neu laden"));
    connect(m_reloadButton, &ContainerIconButton::clicked, this, &CustomDataTable::reload);
    buttons->addWidget(m_reloadButton);

    m_headerActions = new QHBoxLayout;
    m_headerActions->setSpacing(8);
    buttons->addLayout(m_headerActions);

    const QString addLabel = m_options.addText.value_or(m_options.noun.nominative()) + QStringLiteral(" anlegen");
    if (m_options.narrowLayout) {
        m_addButton = new ContainerIconButton(
            {.tooltip = addLabel, .icon = IconKind::add, .verticalPadding = 8, .horizontalPadding = 10}, this);
    } else {
        m_addButton = new ContainerIconButton({.text = addLabel, .verticalPadding = 11, .horizontalPadding = 30}, this);
    }
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setAccessibleName(addLabel);
    connect(m_addButton, &ContainerIconButton::clicked, this, [this] {
        if (m_page.canAdd())
            m_page.addElement(std::nullopt);
    });
    buttons->addWidget(m_addButton);
    header->addWidget(headerButtonsStrip(buttons));
    layout->addLayout(header);
}

void CustomDataTable::buildSearchPanel(QVBoxLayout *layout)
{
    m_searchPanel = new ShadowBox(this);
    m_searchPanel->setObjectName(QStringLiteral("searchPanel"));
    m_searchPanel->setFixedHeight(120);
    m_searchPanel->setPadding(m_options.narrowLayout ? 12 : 20, 14);
    auto *row = new QHBoxLayout(m_searchPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(8);
    QLabel *caption = formHeading(QStringLiteral("Suchtext eingeben"), {.objectName = QStringLiteral("searchCaption")},
                                  m_searchPanel);
    fieldColumn->addWidget(caption);
    const QString hint = QStringLiteral("Suche nach ") + m_options.noun.indefiniteDative();
    m_searchField = new CustomTextField({.keyboardType = CustomKeyboardType::text,
                                         .topSpacing = 0,
                                         .hintText = hint,
                                         .showLabel = false,
                                         .icon = IconKind::search},
                                        m_searchPanel);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    connect(m_searchField, &CustomTextField::changed, this, [this] { m_page.queryData(m_searchField->text(), false); });
    fieldColumn->addWidget(m_searchField);
    row->addLayout(fieldColumn);

    m_filterLayout = new QHBoxLayout;
    m_filterLayout->setSpacing(10);
    row->addLayout(m_filterLayout);
    row->setAlignment(m_filterLayout, Qt::AlignBottom);

    if (!m_options.narrowLayout) {
        m_resetButton = new ContainerIconButton(
            {.text = QStringLiteral("Zurücksetzen"), .small = true, .verticalPadding = 9, .horizontalPadding = 30},
            m_searchPanel);
        m_resetButton->setObjectName(QStringLiteral("resetButton"));
        connect(m_resetButton, &ContainerIconButton::clicked, this, [this] {
            // Emptying the field programmatically does not count as typing: one query, with reset.
            m_searchField->setText(QString());
            m_page.queryData(QString(), true);
        });
        row->addWidget(m_resetButton, 0, Qt::AlignBottom);
    }
    row->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("searchScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(120 + 6);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_searchPanel);
    layout->addWidget(scroll);
}

void CustomDataTable::buildListPanel(QVBoxLayout *layout)
{
    m_listPanel = new ShadowBox(this);
    m_listPanel->setObjectName(QStringLiteral("listPanel"));
    m_listPanel->setPadding(16, 12);
    auto *column = new QVBoxLayout(m_listPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    m_countLabel = new QLabel(m_listPanel);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setFont(scaledFont(font(), 1.2, QFont::Bold));
    top->addWidget(m_countLabel);
    top->addStretch();
    m_previousButton = pagerButton(QStringLiteral("previousPageButton"), m_listPanel);
    m_previousButton->setToolTip(QStringLiteral("Vorherige Seite"));
    connect(m_previousButton, &QToolButton::clicked, this, &CustomDataTable::goBack);
    top->addWidget(m_previousButton);
    if (!m_options.narrowLayout) {
        m_counterButton = pagerButton(QStringLiteral("pageCounterButton"), m_listPanel);
        m_counterButton->setToolTip(QStringLiteral("Zur ersten Seite"));
        m_counterButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(m_counterButton, &QToolButton::clicked, this, &CustomDataTable::goFirst);
        top->addWidget(m_counterButton);
    }
    m_nextButton = pagerButton(QStringLiteral("nextPageButton"), m_listPanel);
    m_nextButton->setToolTip(QStringLiteral("Nächste Seite"));
    connect(m_nextButton, &QToolButton::clicked, this, &CustomDataTable::goForward);
    top->addWidget(m_nextButton);
    column->addLayout(top);

    if (m_options.narrowLayout) {
        m_cardScroll = stripScrollArea(m_listPanel, QStringLiteral("cardList"), Qt::Vertical);
        m_cardLayout = new QVBoxLayout(m_cardScroll->widget());
        m_cardLayout->setContentsMargins(0, 0, 0, 0);
        m_cardLayout->setSpacing(8);
        column->addWidget(m_cardScroll, 1);
        m_busy = new BusyIndicator(40, m_listPanel);
        column->addWidget(m_busy, 0, Qt::AlignCenter);
    } else {
        m_table = new QTableView(m_listPanel);
        m_table->setObjectName(QStringLiteral("recordsTable"));
        markKitTable(m_table);
        m_model = new ListPageModel(m_page, m_options.showSelectionColumn, m_table);
        m_table->setModel(m_model);
        auto *delegate = new RowDelegate(m_table, m_model);
        m_table->setItemDelegate(delegate);
        m_table->setSelectionMode(QAbstractItemView::NoSelection);
        m_table->setFocusPolicy(Qt::NoFocus);
        m_table->setMouseTracking(true);
        m_table->setShowGrid(false);
        m_table->setWordWrap(false);
        m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_table->verticalHeader()->hide();
        m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
        m_table->horizontalHeader()->setHighlightSections(false);
        m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_table->horizontalHeader()->setMinimumSectionSize(selectionColumnWidth);
        m_table->horizontalHeader()->setFixedHeight(44);
        m_table->viewport()->installEventFilter(this);
        m_table->viewport()->setCursor(Qt::PointingHandCursor);
        connect(m_table, &QTableView::entered, this, [this](const QModelIndex &index) { setHoveredRow(index.row()); });
        connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { rebuildIndexWidgets(); });
        connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
            if (m_model->dataColumn(index.column()) >= 0)
                tapRecord(index.row());
        });
        column->addWidget(m_table, 1);

        buildEmptySlot();
    }
    layout->addWidget(m_listPanel, 1);
}

// Over the empty table: the busy indicator while the first page loads, then the list's empty notice.
void CustomDataTable::buildEmptySlot()
{
    m_emptySlot = new QWidget(m_table->viewport());
    m_emptySlot->setObjectName(QStringLiteral("emptySlot"));
    auto *slotLayout = new QVBoxLayout(m_emptySlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_busy = new BusyIndicator(40, m_emptySlot);
    slotLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    auto *emptyBox = new ShadowBox(m_emptySlot);
    emptyBox->setObjectName(QStringLiteral("emptyBox"));
    emptyBox->setPadding(24, 16);
    emptyBox->setMinimumWidth(260);
    auto *emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(4);
    m_emptyLabel = new QLabel(m_options.noun.pluralAfter(QStringLiteral("Keine")), emptyBox);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setFont(scaledFont(font(), 1.1, QFont::DemiBold));
    emptyColumn->addWidget(m_emptyLabel);
    if (m_options.emptyHint) {
        m_emptyHintLabel = new QLabel(*m_options.emptyHint, emptyBox);
        m_emptyHintLabel->setObjectName(QStringLiteral("emptyHintLabel"));
        m_emptyHintLabel->setAlignment(Qt::AlignCenter);
        m_emptyHintLabel->setWordWrap(true);
        emptyColumn->addWidget(m_emptyHintLabel);
    }
    slotLayout->addWidget(emptyBox, 0, Qt::AlignCenter);
}

void CustomDataTable::restyle()
{
    const ThemeColors &c = themeColors();
    if (m_leadingButton)
        m_leadingButton->setIcon(kitIcon(m_options.backButton ? IconKind::arrowBack : IconKind::menu, c.onSurface));
    // Icon buttons: the shared button style with the icon in the primary colour.
    for (ContainerIconButton *button : {m_exportButton, m_importButton, m_reloadButton}) {
        if (!button)
            continue;
        button->setBackground(shadowBoxFill());
        button->setForeground(c.primary);
    }
    if (m_searchField)
        m_searchField->setBoxColor(c.fieldOnPanel);
    if (m_emptyHintLabel) {
        setTextColor(m_emptyHintLabel, c.muted);
    }
    const QString pagerSheet =
        QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 4px 8px; color: %1; background: %2; }"
                       "QToolButton:hover { background: %3; }"
                       "QToolButton:disabled { color: %4; }")
            .arg(c.onSurface.name(),
                 Theme::instance().isDark() ? c.surfaceContainerHighest.name() : QStringLiteral("transparent"),
                 c.hover.name(), c.disabled.name());
    for (QToolButton *button : {m_previousButton, m_counterButton, m_nextButton}) {
        if (button)
            button->setStyleSheet(pagerSheet);
    }
    if (m_counterButton)
        m_counterButton->setFont(scaledFont(font(), 1.0, QFont::DemiBold));
    if (m_table)
        m_table->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, shadowBoxFill().alpha() == 255);
}

void CustomDataTable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        restyle();
        refresh();
    }
    QWidget::changeEvent(event);
}

void CustomDataTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_searchField) {
        const int screenWidth = window()->width();
        const bool wide = !(m_options.narrowLayout && m_filterLayout->count() == 0);
        m_searchField->setFixedWidth(wide ? qMax(240, screenWidth / 3) : qMax(200, screenWidth - 85));
    }
    updateStatistics();
    placeEmptySlot();
}

bool CustomDataTable::eventFilter(QObject *watched, QEvent *event)
{
    if (m_table && watched == m_table->viewport()) {
        // The table is transparent on the list panel. Filled in the panel's colour, its viewport is
        // opaque, so that a change of its rows repaints the rows alone, not the panel's shadow and
        // the page under them as well.
        if (event->type() == QEvent::Paint && m_table->viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
            QPainter painter(m_table->viewport());
            painter.fillRect(static_cast<QPaintEvent *>(event)->rect(), shadowBoxFill());
        }
        if (event->type() == QEvent::Resize) {
            // The scroll bars coming and going resize the rows' area; the width the columns are fitted
            // to stays, so that a fit, which may bring or take a scroll bar, never sets off another.
            if (fitWidth() != m_fittedWidth)
                fitColumns();
            placeEmptySlot();
            rebuildIndexWidgets();
        }
        if (event->type() == QEvent::Leave)
            setHoveredRow(-1);
    }
    // The pointer on a cell widget is over its row, though the view sees no move of it there.
    if (m_table && event->type() == QEvent::Enter) {
        if (auto *cell = qobject_cast<QWidget *>(watched); cell && cell->parentWidget() == m_table->viewport())
            setHoveredRow(m_table->indexAt(cell->geometry().center()).row());
    }
    return QWidget::eventFilter(watched, event);
}

void CustomDataTable::setAdmin(bool admin)
{
    m_options.admin = admin;
    updateCsvButtons();
}

void CustomDataTable::setStatisticsAvailable(bool available)
{
    m_statisticsAvailable = available;
    updateStatistics();
}

void CustomDataTable::addFilterWidget(QWidget *widget)
{
    if (!m_filterLayout) {
        widget->deleteLater();
        return;
    }
    widget->setParent(m_searchPanel);
    m_filterLayout->addWidget(widget, 0, Qt::AlignBottom);
}

void CustomDataTable::addExtraButton(QWidget *widget)
{
    widget->setParent(this);
    m_headerActions->addWidget(widget);
}

void CustomDataTable::addStatisticWidget(QWidget *widget)
{
    widget->setParent(m_statisticScroll->widget());
    m_statisticLayout->insertWidget(m_statisticCount++, widget);
    m_statisticScroll->setFixedHeight(m_statisticScroll->widget()->sizeHint().height());
    updateStatistics();
}

void CustomDataTable::setFilterText(const std::optional<QString> &text)
{
    m_options.filterText = text;
}

void CustomDataTable::setEmptyHint(const std::optional<QString> &hint)
{
    m_options.emptyHint = hint;
    if (m_emptyHintLabel) {
        m_emptyHintLabel->setText(hint.value_or(QString()));
        m_emptyHintLabel->setVisible(hint.has_value());
    }
}

QString CustomDataTable::searchText() const
{
    return m_searchField ? m_searchField->text() : QString();
}

void CustomDataTable::updateCsvButtons()
{
    const bool allowed = !m_options.hideCsvActions && m_options.admin && !m_options.narrowLayout;
    if (m_exportButton)
        m_exportButton->setVisible(allowed);
    if (m_importButton)
        m_importButton->setVisible(allowed);
}

void CustomDataTable::updateStatistics()
{
    // On a low window the list needs the height: the figures would leave it a row or none.
    const bool low = height() < statisticsMinimumHeight;
    m_statisticScroll->setVisible(m_statisticCount > 0 && m_statisticsAvailable && !m_options.narrowLayout && !low);
}

QString CustomDataTable::pageCounterText(const ListPageState &state)
{
    return QString::number(pagesFor(state.offset) + 1) + QStringLiteral(" / ") +
           QString::number(pagesFor(state.totalDocumentCount));
}

void CustomDataTable::refresh()
{
    m_state = m_page.listState();
    const ThemeColors &c = themeColors();

    updateCsvButtons();
    updateStatistics();
    m_addButton->setEnabled(m_page.canAdd());

    const QString count =
        (m_options.filterText ? m_options.noun.pluralAfter(*m_options.filterText) : m_options.noun.nominativePlural()) +
        QStringLiteral(" (") + QString::number(m_state.totalDocumentCount) + QStringLiteral(")");
    m_countLabel->setText(count);

    const bool canGoBack = m_state.offset - listPageSize >= 0;
    const bool canGoForward = m_state.offset + listPageSize < m_state.totalDocumentCount;
    // While a page loads the pager and the reload wait for it.
    m_previousButton->setEnabled(canGoBack && !m_state.loading);
    m_nextButton->setEnabled(canGoForward && !m_state.loading);
    m_reloadButton->setEnabled(!m_state.loading);
    if (m_resetButton)
        m_resetButton->setEnabled(!m_state.loading);
    m_previousButton->setIcon(kitIcon(IconKind::chevronLeft, canGoBack ? c.onSurface : c.disabled));
    m_nextButton->setIcon(kitIcon(IconKind::chevronRight, canGoForward ? c.onSurface : c.disabled));
    if (m_counterButton) {
        m_counterButton->setText(pageCounterText(m_state));
        m_counterButton->setEnabled(!m_state.loading);
    }

    if (m_table) {
        m_model->reload();
        fitColumns();
        rebuildIndexWidgets();
        const bool empty = m_model->rowCount() == 0;
        m_emptySlot->setVisible(empty);
        m_busy->setVisible(empty && m_state.loading);
        m_emptyLabel->parentWidget()->setVisible(empty && !m_state.loading);
        placeEmptySlot();
    } else {
        rebuildCards();
    }
}

// The first and last row in view; before the view has a size, the first rows a view would show.
std::pair<int, int> CustomDataTable::rowsInView() const
{
    const int rows = m_model->rowCount();
    const int height = m_table->viewport()->height();
    int first = height > 0 ? m_table->rowAt(0) : 0;
    int last = height > 0 ? m_table->rowAt(height - 1) : -1;
    if (first < 0)
        first = 0;
    if (last < 0)
        last = height > 0 ? rows - 1 : qMin(rows, 30) - 1;
    return {first, last};
}

void CustomDataTable::rebuildIndexWidgets()
{
    // Only the rows in view (and a few around them) get their cell widgets, so that a long list
    // costs no more to draw than a short one; scrolling builds the rest as they come into view. The
    // rows around the view are built in a later turn of the event loop, so that the rows shown are
    // drawn first and a new page's widgets are not built in one long wait.
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const auto [first, last] = rowsInView();
    buildCellWidgets(first, last);
    auto *delegate = static_cast<RowDelegate *>(m_table->itemDelegate());
    const bool around = first > 0 || last < rows - 1;
    if (!around) {
        delegate->dropSpares();
    } else if (!m_marginPending) {
        m_marginPending = true;
        QTimer::singleShot(0, this, [this, delegate] {
            m_marginPending = false;
            if (m_model->rowCount() == 0)
                return;
            const auto [shownFirst, shownLast] = rowsInView();
            buildCellWidgets(qMax(0, shownFirst - marginRows), qMin(m_model->rowCount() - 1, shownLast + marginRows));
            // Rows further away build their widgets as they scroll into view; the page's kept widgets
            // are not held until then.
            delegate->dropSpares();
        });
    }
}

void CustomDataTable::buildCellWidgets(int first, int last)
{
    auto *delegate = static_cast<RowDelegate *>(m_table->itemDelegate());
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const QModelIndex index = m_model->index(row, column);
            const TableCell *cell = m_model->cell(index);
            if (!cell || !cell->widget || cell->paint || m_table->indexWidget(index))
                continue;
            const bool reusable = cell->rebind && !cell->reuseKey.isEmpty();
            QWidget *content = reusable ? delegate->takeSpare(cell->reuseKey) : nullptr;
            const bool reused = content != nullptr;
            if (reused) {
                cell->rebind(content);
                // Its new content may ask for another size: it is placed afresh.
                content->setProperty(cellPlacementKey, QVariant());
            } else {
                content = cell->widget(m_table->viewport());
            }
            if (!content)
                continue;
            if (reusable)
                content->setProperty(cellReuseKey, cell->reuseKey);
            m_table->setIndexWidget(index, content);
            applyCellInk(content, row == delegate->hoveredRow ? QColor() : m_model->ink(index));
            // The view filters the events of the widgets it is given; with a holder around each one it
            // never saw the cell widgets' own (their focus), and it does not now either. The table
            // watches them for the pointer coming onto their row.
            content->removeEventFilter(m_table);
            content->installEventFilter(this);
            if (reused)
                moveToFocusChainEnd(content);
        }
    }
}

void CustomDataTable::setHoveredRow(int row)
{
    auto *delegate = static_cast<RowDelegate *>(m_table->itemDelegate());
    if (row == delegate->hoveredRow)
        return;
    const int left = delegate->hoveredRow;
    delegate->hoveredRow = row;
    for (const int changed : {left, row}) {
        if (changed < 0 || changed >= m_model->rowCount())
            continue;
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const QModelIndex index = m_model->index(changed, column);
            const TableCell *cell = m_model->cell(index);
            if (QWidget *widget = m_table->indexWidget(index); widget && cell)
                applyCellInk(widget, changed == row ? QColor() : m_model->ink(index));
        }
    }
    m_table->viewport()->update();
}

// Measuring a text lays it out (shaping it): the widths found are kept, as the same texts come back on
// every page (a status, a storage place) and with every refresh of the same page.
int CustomDataTable::textWidth(const QString &text, bool bold)
{
    constexpr qsizetype kept = 4096;
    if (m_table->font() != m_measuredFont || m_textWidths[0].size() + m_textWidths[1].size() > kept) {
        m_measuredFont = m_table->font();
        m_textWidths[0].clear();
        m_textWidths[1].clear();
    }
    QHash<QString, int> &widths = m_textWidths[bold ? 1 : 0];
    if (const auto found = widths.constFind(text); found != widths.cend())
        return *found;
    QFont font = m_measuredFont;
    font.setBold(bold);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    widths.insert(text, width);
    return width;
}

// What a column's heading needs, measured the way the header measures it (its style, font and
// padding): once for each heading, as the headings stay while page after page comes in and the columns
// are fitted to each of them.
int CustomDataTable::headingWidth(int column)
{
    QHeaderView *header = m_table->horizontalHeader();
    if (header->font() != m_headingFont) {
        m_headingFont = header->font();
        m_headingWidths.clear();
    }
    // A hidden section measures nothing.
    if (header->isSectionHidden(column))
        return header->sectionSizeHint(column);
    const QString heading = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (const auto found = m_headingWidths.constFind(heading); found != m_headingWidths.cend())
        return *found;
    const int width = header->sectionSizeHint(column);
    m_headingWidths.insert(heading, width);
    return width;
}

// The width the columns are fitted to: the table's inside, less the vertical scroll bar when the rows
// would need it with a sideways bar below them (when they need it only then, the bar may stay away and
// leave its width empty). It depends on the table's size and its rows, never on which scroll bars are
// shown, which the fit itself changes.
int CustomDataTable::fitWidth() const
{
    const QRect inside = m_table->contentsRect();
    QScrollBar *across = m_table->horizontalScrollBar();
    QScrollBar *down = m_table->verticalScrollBar();
    const int rowsRoom = inside.height() - m_table->horizontalHeader()->height() - across->sizeHint().height();
    const bool scrolls =
        m_table->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
        (m_table->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && m_table->verticalHeader()->length() > rowsRoom);
    return inside.width() - (scrolls ? down->sizeHint().width() : 0);
}

void CustomDataTable::fitColumns()
{
    // Each column gets what its heading and its widest entry (up to a limit) need; spare width goes to
    // the columns without a fixed width. When the view is too narrow, the columns the page ranks
    // lowest hide first, and what still does not fit scrolls sideways.
    QHeaderView *header = m_table->horizontalHeader();
    const int count = m_model->columnCount();
    // Hiding and sizing the columns moves the scroll bars and resizes the rows' area within the fit.
    if (count <= 0 || m_fitting)
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    m_fittedWidth = fitWidth();
    QList<int> needed(count, 0);
    QList<int> least(count, 0);
    QList<bool> flexible(count, false);
    for (int column = 0; column < count; ++column) {
        const int data = m_model->dataColumn(column);
        const int fixedWidth = data < 0 ? selectionColumnWidth : m_page.columnWidth(data);
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        if (fixedWidth > 0) {
            needed[column] = fixedWidth;
            continue;
        }
        flexible[column] = true;
        int content = 0;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row, column);
            const TableCell *cell = m_model->cell(index);
            if (!cell)
                continue;
            if (cell->minimumWidth > 0)
                least[column] = qMax(least[column], cell->minimumWidth + 2 * cellMargin + cellPadding);
            int width = textWidth(cell->text, cell->bold) + cellPadding;
            // A built element (a status chip) has room around its text of its own.
            if (cell->widget || cell->paint)
                width += cellPadding;
            if (cell->paint)
                width = qMax(width, cell->paintSize.width() + 2 * cellMargin);
            else if (QWidget *built = m_table->indexWidget(index))
                width = qMax(width, cellWidgetWidth(built));
            content = qMax(content, width);
        }
        needed[column] = std::max({headingWidth(column), qMin(content, widestContent), least[column]});
    }

    const int available = m_fittedWidth;
    QList<bool> hidden(count, false);
    int total = std::accumulate(needed.cbegin(), needed.cend(), 0);
    while (total > available) {
        int victim = -1;
        int victimPriority = 0;
        for (int column = 0; column < count; ++column) {
            const int data = m_model->dataColumn(column);
            const int priority = data < 0 || hidden[column] ? 0 : m_page.columnHidePriority(data);
            if (priority > 0 && priority >= victimPriority) {
                victim = column;
                victimPriority = priority;
            }
        }
        if (victim < 0)
            break;
        hidden[victim] = true;
        total -= needed[victim];
    }

    // Still too wide: the shown columns give up content width down to their headings, in proportion.
    QList<int> floor(count, 0);
    int squeezable = 0;
    for (int column = 0; column < count; ++column) {
        floor[column] = flexible[column] ? qMax(headingWidth(column), least[column]) : needed[column];
        squeezable += hidden[column] ? 0 : needed[column] - floor[column];
    }
    if (total > available && squeezable > 0) {
        const double kept = 1.0 - qMin(1.0, double(total - available) / squeezable);
        for (int column = 0; column < count; ++column) {
            if (hidden[column])
                continue;
            const int width = floor[column] + int((needed[column] - floor[column]) * kept);
            total -= needed[column] - width;
            needed[column] = width;
        }
    }

    int flexibleCount = 0;
    for (int column = 0; column < count; ++column)
        flexibleCount += flexible[column] && !hidden[column] ? 1 : 0;
    int spare = qMax(0, available - total);
    for (int column = 0; column < count; ++column) {
        m_table->setColumnHidden(column, hidden[column]);
        if (hidden[column])
            continue;
        int width = needed[column];
        if (flexible[column] && flexibleCount > 0) {
            const int share = spare / flexibleCount--;
            width += share;
            spare -= share;
        }
        header->resizeSection(column, width);
    }
}

void CustomDataTable::placeEmptySlot()
{
    if (!m_emptySlot || !m_table)
        return;
    const QRect area = m_table->viewport()->rect();
    const QSize hint = m_emptySlot->sizeHint();
    const int width = qMin(area.width(), qMax(hint.width(), 260));
    m_emptySlot->setGeometry(area.center().x() - width / 2, qMax(24, area.height() / 5), width, hint.height());
}

void CustomDataTable::rebuildCards()
{
    clearLayout(m_cardLayout);
    m_busy->setVisible(m_state.loading);
    m_cardScroll->setVisible(!m_state.loading);
    if (m_state.loading)
        return;

    const ThemeColors &c = themeColors();
    const QStringList columns = m_page.dataColumns();
    const int count = m_page.recordCount();
    if (count == 0) {
        auto *empty = new QLabel(m_options.noun.pluralAfter(QStringLiteral("Keine")), m_cardScroll->widget());
        empty->setObjectName(QStringLiteral("emptyLabel"));
        empty->setAlignment(Qt::AlignCenter);
        m_cardLayout->addWidget(empty);
    }
    for (int record = 0; record < count; ++record) {
        const QList<TableCell> cells = m_page.cells(record);
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        // The last column holds the row's actions; a card leaves it out.
        for (int i = 0; i + 1 < columns.size() && i < cells.size(); ++i) {
            const TableCell &cell = cells.at(i);
            auto *line = new QWidget(content);
            line->setObjectName(QStringLiteral("cardLine"));
            auto *lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            lineLayout->setSpacing(0);
            if (!cell.text.isEmpty()) {
                auto *label = new QLabel(columns.at(i) + QStringLiteral(":  "), line);
                label->setFont(scaledFont(font(), 1.0, QFont::DemiBold));
                lineLayout->addWidget(label);
                QWidget *value = cell.widget ? cell.widget(line) : nullptr;
                if (!value) {
                    auto *text = new QLabel(cell.text, line);
                    text->setObjectName(QStringLiteral("cardValue"));
                    // The cell's own text colour by palette: a style sheet per card line would be
                    // parsed and applied for every card.
                    if (cell.foreground.isValid()) {
                        setTextColor(text, cell.foreground);
                    }
                    value = text;
                }
                lineLayout->addWidget(value, 0, Qt::AlignLeft);
            }
            lineLayout->addStretch();
            line->setMinimumHeight(cell.text.isEmpty() ? 4 : 0);
            lines->addWidget(line);
        }
        row->addLayout(lines, 1);
        auto *edit = new QLabel(content);
        edit->setPixmap(kitPixmap(IconKind::edit, c.primary, 22, devicePixelRatioF()));
        row->addWidget(edit, 0, Qt::AlignVCenter);

        auto *card = new CustomDataCell(content, m_cardScroll->widget());
        card->setObjectName(QStringLiteral("recordCard"));
        card->setFlex(1);
        card->setPadding(8);
        if (Theme::instance().isDark())
            card->setFill(c.surface);
        if (const std::optional<QColor> colour = m_page.rowColor(record); colour && colour->alpha() > 0)
            card->setBorderColor(*colour);
        connect(card, &CustomDataCell::tapped, this, [this, record] { tapRecord(record); });
        m_cardLayout->addWidget(card);
    }
    m_cardLayout->addStretch();
}

void CustomDataTable::tapRecord(int record)
{
    if (m_page.hasSelect() && m_page.selectionActive() && m_options.showSelectionColumn)
        m_page.selectElement(record);
    else
        m_page.addElement(record);
}

void CustomDataTable::goBack()
{
    if (m_state.offset - listPageSize >= 0)
        m_page.changePage(m_state.offset - listPageSize, m_state.query);
}

void CustomDataTable::goForward()
{
    if (m_state.offset + listPageSize < m_state.totalDocumentCount)
        m_page.changePage(m_state.offset + listPageSize, m_state.query);
}

void CustomDataTable::goFirst()
{
    m_page.changePage(0, m_state.query);
}

void CustomDataTable::reload()
{
    m_page.onReload();
    m_page.changePage(m_state.offset, m_state.query);
}
