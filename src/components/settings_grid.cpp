/*
 * Shows settings tiles as clickable boxes spread over columns of similar length. The constructor
 * creates each box once; `relayout` then recolours them and, when the column count changes, moves
 * the same boxes into new columns. It runs again on every show and resize. A `tileIndex` property
 * links a box and its icon to the entry in `m_tiles`, which the click handling and the icon
 * drawing both read, so the list must keep its order.
 */
#include "components/settings_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "components/click_release.h"
#include "components/form_heading.h"
#include "components/style.h"
#include "components/theme.h"

namespace {

constexpr int gridCellWidth = 530;

} // namespace

SettingsGrid::SettingsGrid(QList<SettingsGridTile> tiles, QWidget *parent)
    : QWidget(parent)
    , m_tiles(std::move(tiles))
{
    m_columnsLayout = new QHBoxLayout(this);
    m_columnsLayout->setContentsMargins(0, 0, 0, 0);
    m_columnsLayout->setSpacing(5);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const SettingsGridTile &tile = m_tiles.at(i);
        auto *box = new ShadowBox(this);
        box->setObjectName(QStringLiteral("settingsTile"));
        box->setProperty("tileIndex", i);
        box->setMinimumHeight(110);
        box->setPadding(16, 14);
        box->setCursor(Qt::PointingHandCursor);
        // Clicks on a box are picked up in `eventFilter`, which recognises it by the object name
        // set above.
        box->installEventFilter(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto *icon = new QLabel(box);
        icon->setObjectName(QStringLiteral("tileIcon"));
        icon->setProperty("iconKind", static_cast<int>(tile.icon));
        icon->setProperty("tileIndex", i);
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel *title =
            formHeading(tile.title, {.scale = 1.4, .objectName = QStringLiteral("tileTitle"), .wordWrap = true}, box);
        texts->addWidget(title);
        auto *description = new QLabel(tile.description, box);
        description->setObjectName(QStringLiteral("tileDescription"));
        description->setWordWrap(true);
        texts->addWidget(description);
        texts->addStretch();
        row->addLayout(texts, 1);
        m_tileWidgets.append(box);
    }
    relayout();
}

// Whole cells that fit, but at least one: 1060 gives 2 columns, 1059 gives 1, and 400 gives 1
// instead of 0.
int SettingsGrid::columnsForWidth(int width)
{
    return qMax(1, width / gridCellWidth);
}

// By now the grid sits in its final window, whose width may differ from the one seen in the
// constructor; the colours are also taken afresh from the theme.
void SettingsGrid::showEvent(QShowEvent *event)
{
    relayout();
    QWidget::showEvent(event);
}

void SettingsGrid::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void SettingsGrid::relayout()
{
    // Icons and text colours are renewed on every call, before the early return below, so they
    // follow the theme and the screen's pixel ratio even when the columns stay as they are.
    const ThemeColors &c = themeColors();
    for (QWidget *box : std::as_const(m_tileWidgets)) {
        auto *icon = box->findChild<QLabel *>(QStringLiteral("tileIcon"));
        // A tile's own line drawing takes precedence; without one the kit icon is used.
        const char *drawing = m_tiles.at(icon->property("tileIndex").toInt()).drawing;
        icon->setPixmap(drawing ? lineDrawingPixmap(drawing, c.primary, 28, devicePixelRatioF())
                                : kitPixmap(static_cast<IconKind>(icon->property("iconKind").toInt()), c.primary, 28,
                                            devicePixelRatioF()));
        auto *description = box->findChild<QLabel *>(QStringLiteral("tileDescription"));
        setTextColor(description, c.muted);
    }

    // The window's width decides, not the grid's own, so the count can be higher than the grid
    // alone would have room for.
    const int columns = columnsForWidth(window()->width());
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *box : std::as_const(m_tileWidgets))
        box->setParent(this);
    // `takeAt` hands over ownership, so the items are deleted here. Deleting a layout item does
    // not delete its widget, which is why the boxes survive to be placed again.
    while (QLayoutItem *item = m_columnsLayout->takeAt(0)) {
        if (QLayout *column = item->layout()) {
            while (QLayoutItem *inner = column->takeAt(0))
                delete inner;
        }
        delete item;
    }
    // Each tile goes to the column that is shortest so far, which keeps the columns of even length.
    QList<QVBoxLayout *> columnLayouts;
    QList<int> heights(columns, 0);
    for (int i = 0; i < columns; ++i) {
        auto *column = new QVBoxLayout;
        column->setSpacing(5);
        columnLayouts.append(column);
        m_columnsLayout->addLayout(column, 1);
    }
    // The width a column will get once the gaps are taken off: 1085 with two columns gives (1085 -
    // 5) / 2 = 540. The floor of 200 keeps the height estimate usable while the grid is still
    // narrow.
    const int columnWidth = qMax(200, (width() - 5 * (columns - 1)) / columns);
    for (QWidget *box : std::as_const(m_tileWidgets)) {
        // The first of equal columns wins, so ties go left. Tiles 150, 110 and 110 high in two
        // columns go left (155), right (115) and right again (230); a fourth would go left.
        const int shortest = static_cast<int>(std::min_element(heights.cbegin(), heights.cend()) - heights.cbegin());
        columnLayouts[shortest]->addWidget(box);
        const int height = box->hasHeightForWidth() ? box->heightForWidth(columnWidth) : box->sizeHint().height();
        // The 110 repeats the boxes' minimum height and the 5 the column spacing; the estimate has
        // to change with them.
        heights[shortest] += qMax(110, height) + 5;
        box->show();
    }
    // The stretch takes up the spare height, so shorter columns keep their tiles at the top.
    for (QVBoxLayout *column : std::as_const(columnLayouts))
        column->addStretch();
}

bool SettingsGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("settingsTile")) {
        auto *box = static_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (isClickRelease(box, mouse))
            Q_EMIT tileActivated(m_tiles.at(box->property("tileIndex").toInt()));
    }
    // The release is only observed: the base filter does not consume it, so the box still receives
    // the event.
    return QWidget::eventFilter(watched, event);
}
