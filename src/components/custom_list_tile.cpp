/*
 * Builds a settings tile that acts as one large button, and a list in which one entry is chosen.
 * Both constructors start with headedColumn for the optional texts and put their content on a
 * PanelBox below. The tile and the rows are plain widgets without a click signal, so each class
 * filters their events and turns a release that isClickRelease accepts into its own signal. Theme
 * colours are fixed in pixmaps and labels when these are made, so a palette change runs restyle or
 * rebuildRows again.
 */
#include "components/custom_list_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "components/click_release.h"
#include "components/discard_from_layout.h"
#include "components/form_heading.h"
#include "components/style.h"
#include "components/theme.h"

namespace {

// A rounded box in the panel colour; tiles and the choice list are drawn on it.
class PanelBox : public QWidget {
public:
    explicit PanelBox(qreal radius, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = panelColor();
        // Only a box with the "hoverable" property reacts to the pointer: the tile sets it, the
        // choice list's box does not and keeps its plain fill.
        if (underMouse() && property("hoverable").toBool())
            fill = Theme::instance().isDark() ? Theme::mix(fill, Qt::white, 0.05) : Theme::darken(fill, 0.97);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
    }

private:
    qreal m_radius;
};

// The tile's column on `parent`, opening with the heading and the description, each where given.
QVBoxLayout *headedColumn(QWidget *parent, const QString &heading, const QString &description,
                          QLabel **descriptionLabel)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (heading.isEmpty() && description.isEmpty())
        return layout;
    if (!heading.isEmpty()) {
        layout->addSpacing(5);
        QLabel *label = formHeading(heading, {.scale = 1.1, .objectName = QStringLiteral("headingLabel")}, parent);
        layout->addWidget(label);
    }
    if (!description.isEmpty()) {
        layout->addSpacing(5);
        auto *label = new QLabel(description, parent);
        label->setObjectName(QStringLiteral("descriptionLabel"));
        label->setWordWrap(true);
        *descriptionLabel = label;
        layout->addWidget(label);
    }
    layout->addSpacing(10);
    return layout;
}

// Takes null because a tile or list without a description has no label to colour.
void paintMuted(QLabel *label)
{
    if (!label)
        return;
    setTextColor(label, themeColors().muted);
}

} // namespace

CustomListTile::CustomListTile(const Options &options, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_trailing(trailing)
{
    QVBoxLayout *outer = headedColumn(this, options.heading, options.description, &m_description);

    m_tile = new PanelBox(12, this);
    m_tile->setObjectName(QStringLiteral("tile"));
    m_tile->setProperty("hoverable", true);
    // Makes Qt send the HoverEnter and HoverLeave events on which eventFilter repaints the tile.
    m_tile->setAttribute(Qt::WA_Hover);
    m_tile->setCursor(Qt::PointingHandCursor);
    m_tile->installEventFilter(this);
    auto *row = new QHBoxLayout(m_tile);
    // With the 10 added below, a switch tile has 17 above and below its content and other tiles
    // 25; the sides are 25 either way.
    const int vertical = options.trailingIsSwitch ? 7 : 15;
    row->setContentsMargins(15 + 10, vertical + 10, 15 + 10, vertical + 10);
    row->setSpacing(0);
    m_icon = new QLabel(m_tile);
    row->addWidget(m_icon);
    row->addSpacing(20);
    auto *title = new QLabel(options.title, m_tile);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(scaledFont(font(), 1.1));
    title->setWordWrap(true);
    row->addWidget(title, 1);
    row->addSpacing(10);
    // The trailing widget becomes a child of the tile and is deleted with it. Mouse events it
    // accepts itself do not travel up to the tile, so they do not count as a tap.
    if (trailing) {
        trailing->setParent(m_tile);
        row->addWidget(trailing);
    }
    outer->addWidget(m_tile);
    outer->addSpacing(10);
    restyle();
}

void CustomListTile::restyle()
{
    m_icon->setPixmap(kitPixmap(m_options.icon, themeColors().primary, 24, devicePixelRatioF()));
    paintMuted(m_description);
}

void CustomListTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

bool CustomListTile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tile && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (isClickRelease(m_tile, mouse))
            Q_EMIT tapped();
    }
    if (watched == m_tile && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave))
        m_tile->update();
    return QWidget::eventFilter(watched, event);
}

CustomListTileList::CustomListTileList(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    QVBoxLayout *outer = headedColumn(this, options.heading, options.description, &m_description);
    m_box = new PanelBox(12, this);
    m_box->setObjectName(QStringLiteral("choiceBox"));
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(15, 0, 15, 0);
    m_rows->setSpacing(0);
    outer->addWidget(m_box);
    rebuildRows();
}

// Emits nothing, so a slot on valueChosen can call it without a loop.
void CustomListTileList::setSelectedValue(int value)
{
    if (value == m_options.selectedValue)
        return;
    m_options.selectedValue = value;
    rebuildRows();
}

void CustomListTileList::changeEvent(QEvent *event)
{
    // A palette change may come before the constructor has made the row layout.
    if (event->type() == QEvent::PaletteChange && m_rows)
        rebuildRows();
    QWidget::changeEvent(event);
}

// Throws away all rows and makes them again from m_options. A slot on valueChosen may get here
// through setSelectedValue while the clicked row's release is still being filtered.
void CustomListTileList::rebuildRows()
{
    clearLayout(m_rows);
    paintMuted(m_description);
    const ThemeColors &c = themeColors();
    // Turns the value into a position: with firstValue 1 and selectedValue 3 it is 2, the third
    // row, whose "value" is again 1 + 2 = 3. A value outside the list matches no row, so none gets
    // a check.
    const int chosen = m_options.selectedValue - m_options.firstValue;
    for (int i = 0; i < m_options.entries.size(); ++i) {
        auto *row = new QWidget(m_box);
        row->setObjectName(QStringLiteral("choiceRow"));
        row->setProperty("value", m_options.firstValue + i);
        row->setProperty("chosen", i == chosen);
        row->setCursor(Qt::PointingHandCursor);
        row->installEventFilter(this);
        auto *layout = new QHBoxLayout(row);
        // The chosen row, which also holds the check mark, gets 30 of vertical margin in total
        // instead of 32.
        const int vertical = i == chosen ? 15 : 16;
        layout->setContentsMargins(20, vertical, 0, vertical);
        auto *text = new QLabel(m_options.entries.at(i), row);
        text->setFont(scaledFont(font(), 1.1));
        layout->addWidget(text, 1);
        if (i == chosen) {
            auto *check = new QLabel(row);
            check->setObjectName(QStringLiteral("checkMark"));
            check->setPixmap(kitPixmap(IconKind::checkBox, c.success, 22, devicePixelRatioF()));
            layout->addWidget(check);
        }
        m_rows->addWidget(row);
        // Lines stand only between rows: three entries get two, and a single entry none.
        if (i + 1 < m_options.entries.size()) {
            auto *line = new QFrame(m_box);
            line->setFixedHeight(1);
            QColor grey = c.muted;
            grey.setAlphaF(0.3);
            // The alpha is written out in the sheet: 0.3 of 255 is 76.5, rounded to 77.
            line->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,77); border: none;")
                                    .arg(grey.red())
                                    .arg(grey.green())
                                    .arg(grey.blue()));
            m_rows->addWidget(line);
        }
    }
}

bool CustomListTileList::eventFilter(QObject *watched, QEvent *event)
{
    // One filter serves all rows and knows them by the object name given in rebuildRows; the two
    // names must stay the same or clicks go unreported.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("choiceRow")) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *row = static_cast<QWidget *>(watched);
        if (isClickRelease(row, mouse))
            Q_EMIT valueChosen(row->property("value").toInt());
    }
    return QWidget::eventFilter(watched, event);
}
