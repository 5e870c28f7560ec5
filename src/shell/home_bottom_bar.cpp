#include "shell/home_bottom_bar.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "components/theme.h"
#include "shell/home_icons.h"

namespace home {

namespace {

struct Tab {
    const char *objectName;
    QString text;
    HomeIcon icon;
};

const QList<Tab> &tabDefinitions()
{
    static const QList<Tab> tabs{
        {"dashboardTabButton", QStringLiteral("Dashboard"), HomeIcon::dashboard},
        {"customersTabButton", QStringLiteral("Kunden"), HomeIcon::person},
        {"jobsTabButton", QStringLiteral("Aufträge"), HomeIcon::fileCopy},
        {"moreTabButton", QStringLiteral("Weitere"), HomeIcon::menu},
    };
    return tabs;
}

constexpr HomeStatus tabPages[] = {HomeStatus::dashboard, HomeStatus::customers, HomeStatus::jobs};

} // namespace

HomeBottomBar::HomeBottomBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeBottomBar"));
    setFixedHeight(64);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < tabDefinitions().size(); ++i) {
        const Tab &definition = tabDefinitions()[i];
        auto *tab = new QToolButton(this);
        tab->setObjectName(QString::fromLatin1(definition.objectName));
        tab->setText(definition.text);
        tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tab->setIconSize(QSize(24, 24));
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        tab->setCursor(Qt::PointingHandCursor);
        layout->addWidget(tab);
        m_tabs.append(tab);
        connect(tab, &QToolButton::clicked, this, [this, i] {
            if (i == 3) {
                Q_EMIT moreChosen();
                return;
            }
            Q_EMIT pageChosen(tabPages[i]);
        });
    }
    connect(&Theme::instance(), &Theme::changed, this, &HomeBottomBar::restyle);
    restyle();
}

void HomeBottomBar::selectPage(HomeStatus page)
{
    const auto found = std::find(std::begin(tabPages), std::end(tabPages), page);
    if (found != std::end(tabPages))
        select(int(found - std::begin(tabPages)));
}

void HomeBottomBar::select(int index)
{
    m_selected = index;
    restyle();
}

void HomeBottomBar::restyle()
{
    const ThemeColors &colors = themeColors();
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        const bool selected = i == m_selected;
        QColor ink = colors.onPrimary;
        ink.setAlphaF(selected ? 1.0 : 0.7);
        m_tabs[i]->setIcon(QIcon(homeIconPixmap(tabDefinitions()[i].icon, ink, 24, devicePixelRatioF())));
        m_tabs[i]->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                                                "font-weight: %2; }")
                                     .arg(ink.name(QColor::HexArgb))
                                     .arg(selected ? 700 : 400));
    }
    update();
}

void HomeBottomBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColors().primary);
}

} // namespace home
