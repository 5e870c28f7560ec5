#include "features/settings/general_settings/screens/general_settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"

namespace settings {

namespace {

// 24 x 24 drawings: strokes in the icon colour, "C" fills in it.
const char *generalSettingsDrawing(GeneralSettingsTile tile)
{
    switch (tile) {
    case GeneralSettingsTile::shopData:
        return R"(<path d="M4 9.5h16l-1.5-5h-13zM5 9.5v10h14v-10M9.5 19.5v-5h5v5"/>)";
    case GeneralSettingsTile::smtp:
        return R"(<rect x="3.5" y="5.5" width="17" height="13" rx="1.5"/><path d="M4 6.5l8 6 8-6"/>)";
    case GeneralSettingsTile::letterLogo:
        return R"(<rect x="4.5" y="3.5" width="15" height="17" rx="1.5" fill="C"/><path d="M8 9h8M8 12.5h8M8 16h5" stroke="W"/>)";
    case GeneralSettingsTile::additionalPdfs:
        return R"(<rect x="4.5" y="3.5" width="15" height="17" rx="1.5"/><path d="M8 9h8M8 12.5h8M8 16h5"/>)";
    case GeneralSettingsTile::style:
        return R"(<path d="M12 3.5a8.5 8.5 0 1 0 0 17c1.3 0 1.8-1 1.3-2-.6-1.2.2-2.5 1.6-2.5H17a3.5 3.5 0 0 0 3.5-3.5c0-5-3.8-9-8.5-9z"/><circle cx="7.5" cy="12" r="1.2" fill="C"/><circle cx="10" cy="7.5" r="1.2" fill="C"/><circle cx="15" cy="7.8" r="1.2" fill="C"/>)";
    case GeneralSettingsTile::numbers:
        return R"(<rect x="3.5" y="5" width="17" height="14" rx="2"/><path d="M9 9l-1 6M12 9l-1 6M7 11h6M6.5 13.5h6M15.5 9v6"/>)";
    case GeneralSettingsTile::emailText:
        return R"(<rect x="3.5" y="5.5" width="17" height="13" rx="1.5" fill="C"/><path d="M4.5 7l7.5 5.5L19.5 7" stroke="W"/>)";
    case GeneralSettingsTile::kva:
        return R"(<rect x="3" y="6.5" width="18" height="11" rx="1.5"/><circle cx="12" cy="12" r="2.5"/><path d="M6 9.5v5M18 9.5v5"/>)";
    case GeneralSettingsTile::invoiceSettings:
        return R"(<path d="M6 3.5h12v17l-2-1.4-2 1.4-2-1.4-2 1.4-2-1.4-2 1.4zM9 8h6M9 12h6M9 16h3"/>)";
    case GeneralSettingsTile::calendar:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4"/><circle cx="8" cy="14" r="0.7" fill="C"/><circle cx="12" cy="14" r="0.7" fill="C"/><circle cx="16" cy="14" r="0.7" fill="C"/>)";
    case GeneralSettingsTile::timeTracking:
        return R"(<circle cx="12" cy="13" r="7.5"/><path d="M12 9v4.5l3 2M9.5 2.5h5"/>)";
    case GeneralSettingsTile::maintenance:
        return R"(<path d="M17 2.5l3 3-3 3M4 11V9.5a4 4 0 0 1 4-4h12M7 21.5l-3-3 3-3M20 13v1.5a4 4 0 0 1-4 4H4"/>)";
    case GeneralSettingsTile::orderList:
        return R"(<path d="M5 7.5h14l-1 13H6zM9 10V6.5a3 3 0 0 1 6 0V10"/>)";
    case GeneralSettingsTile::footer:
        return R"(<path d="M5 17.5l2.5-5H5v-6h6v6l-2.5 5zM13 17.5l2.5-5H13v-6h6v6l-2.5 5z" fill="C"/>)";
    case GeneralSettingsTile::checklist:
        return R"(<rect x="3.5" y="3.5" width="17" height="17" rx="2" fill="C"/><path d="M7.5 12l3 3 6-6" stroke="W" stroke-width="2"/>)";
    case GeneralSettingsTile::extraFields:
        return R"(<path d="M4 6.5h10M9 6.5v12M13.5 12h6.5M16.75 12v6.5"/>)";
    case GeneralSettingsTile::tax:
        return R"(<path d="M18.5 5.5l-13 13"/><circle cx="7" cy="7" r="2.5"/><circle cx="17" cy="17" r="2.5"/>)";
    case GeneralSettingsTile::kiosk:
        return R"(<path d="M3.5 8V4.5h4M16.5 4.5h4V8M20.5 16v3.5h-4M7.5 19.5h-4V16M7 9h10M7 12h10M7 15h6"/>)";
    }
    return "";
}

const char *const forwardArrowDrawing = R"(<path d="M9 5l7 7-7 7"/>)";
const char *const backArrowDrawing = R"(<path d="M15 5l-7 7 7 7"/>)";

} // namespace

const QList<GeneralSettingsTileInfo> &generalSettingsTiles()
{
    using T = GeneralSettingsTile;
    static const QList<GeneralSettingsTileInfo> tiles{
        {T::shopData, QStringLiteral("Shop-Daten"), 1},
        {T::smtp, QStringLiteral("SMTP Client"), 1},
        {T::letterLogo, QStringLiteral("Briefpapier / Logo"), 1},
        {T::additionalPdfs, QStringLiteral("Weitere PDFs"), 1},
        {T::style, QStringLiteral("Anzeige / Styles"), 1},
        {T::numbers, QStringLiteral("Nummernkreise"), 2},
        {T::emailText, QStringLiteral("E-Mail Einstellungen"), 3},
        {T::kva, QStringLiteral("Kostenvoranschläge"), 4},
        {T::invoiceSettings, QStringLiteral("Rechnungen"), 4},
        {T::calendar, QStringLiteral("Kalender"), 4},
        {T::timeTracking, QStringLiteral("Zeiterfassung"), 4},
        {T::maintenance, QStringLiteral("Wartungen"), 4},
        {T::orderList, QStringLiteral("Bestellliste"), 4},
        {T::footer, QStringLiteral("Fußzeilen"), 5},
        {T::checklist, QStringLiteral("Checkliste"), 5},
        {T::extraFields, QStringLiteral("Eigene Felder"), 5},
        {T::tax, QStringLiteral("Steuersätze"), 5},
        {T::kiosk, QStringLiteral("Kioskmode"), 6},
    };
    return tiles;
}

QString generalSettingsTileTitle(GeneralSettingsTile tile)
{
    for (const GeneralSettingsTileInfo &info : generalSettingsTiles())
        if (info.tile == tile)
            return info.title;
    return {};
}

GeneralSettingsTileButton::GeneralSettingsTileButton(GeneralSettingsTile tile, const QString &title, QWidget *parent)
    : HoverButton(parent)
    , m_tile(tile)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GeneralSettingsTileButton::sizeHint() const
{
    return {400, fontMetrics().height() + 30};
}

void GeneralSettingsTileButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = panelColor();
    if (isHovered() || isDown())
        fill = Theme::instance().isDark() ? Theme::mix(fill, Qt::white, 0.06) : Theme::darken(fill, 0.96);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QColor grey = themeColors().muted;
    const qreal ratio = devicePixelRatioF();
    const int iconSize = 22;
    const int middle = height() / 2;
    painter.drawPixmap(QRect(16, middle - iconSize / 2, iconSize, iconSize),
                       lineDrawingPixmap(generalSettingsDrawing(m_tile), grey, iconSize, ratio));
    painter.drawPixmap(QRect(width() - 16 - 18, middle - 9, 18, 18),
                       lineDrawingPixmap(forwardArrowDrawing, grey, 18, ratio));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(QRect(16 + iconSize + 16, 0, width() - 100, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

GeneralSettingsScreen::GeneralSettingsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("generalSettingsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    QScrollArea *scroll = framelessScrollArea(nullptr, QString());
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 15, 20, 20);
    column->setSpacing(8);

    auto *header = new QHBoxLayout();
    auto *back = new QToolButton();
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIcon(lineDrawingIcon(backArrowDrawing, palette().color(QPalette::WindowText)));
    back->setIconSize(QSize(22, 22));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &GeneralSettingsScreen::backRequested);
    header->addWidget(back);
    QLabel *title = pageTitleLabel(QStringLiteral("Allgemeine Einstellungen"));
    title->setObjectName(QStringLiteral("titleLabel"));
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addSpacing(10);

    int group = generalSettingsTiles().first().group;
    for (const GeneralSettingsTileInfo &info : generalSettingsTiles()) {
        if (info.group != group) {
            column->addSpacing(20);
            group = info.group;
        }
        auto *tile = new GeneralSettingsTileButton(info.tile, info.title);
        tile->setObjectName(QStringLiteral("tile%1Button").arg(int(m_tiles.size()) + 1));
        connect(tile, &QAbstractButton::clicked, this, [this, which = info.tile] { Q_EMIT tileChosen(which); });
        column->addWidget(tile);
        m_tiles << tile;
    }
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

} // namespace settings
