#include "components/header_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/icons.h"
#include "components/theme.h"
#include "components/theme_redraw.h"

namespace {

// A row of buttons that scrolls sideways where the page is narrower than the row.
class HeaderButtonsStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // The whole row, not the scroll area's own hint, which stops at a few dozen characters' width: where
    // the page has room, every button shows.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }

protected:
    // A button's text changes the row's width ("Anträge (5 offen)"); the header makes room for it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Gives `button` the kit icon in a colour of the theme, drawn again after a switch between light and
// dark: a page lives on across the switch (the local settings page makes it).
void setThemedIcon(QToolButton *button, IconKind icon, QColor ThemeColors::*colour)
{
    const auto draw = [button, icon, colour] {
        button->setIcon(kitIcon(icon, themeColors().*colour));
    };
    draw();
    (new ThemeRedraw(button, draw))->drawn();
}

} // namespace

QToolButton *pageMenuButton(std::function<void()> open)
{
    auto *menu = new QToolButton();
    menu->setObjectName(QStringLiteral("menuButton"));
    setThemedIcon(menu, IconKind::menu, &ThemeColors::onSurface);
    menu->setAutoRaise(true);
    QObject::connect(menu, &QToolButton::clicked, menu, std::move(open));
    return menu;
}

QToolButton *pageBackButton(QWidget *parent)
{
    auto *back = new QToolButton(parent);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(24, 24));
    setThemedIcon(back, IconKind::arrowBack, &ThemeColors::onSurface);
    return back;
}

QToolButton *headingCloseButton(QWidget *owner, const std::function<void()> &onClose)
{
    auto *close = new QToolButton(owner);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Schließen"));
    setThemedIcon(close, IconKind::cancel, &ThemeColors::muted);
    close->setIconSize(QSize(26, 26));
    QObject::connect(close, &QToolButton::clicked, owner, onClose);
    return close;
}

QToolButton *reloadToolButton(const QColor &iconColor)
{
    auto *reload = new QToolButton();
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setToolTip(QStringLiteral("Neu laden"));
    reload->setIcon(kitIcon(IconKind::update, iconColor));
    reload->setIconSize(QSize(24, 24));
    reload->setAutoRaise(true);
    return reload;
}

ContainerIconButton *smallIconButton(IconKind icon, const QString &tooltip, const QString &objectName,
                                     const QColor &background)
{
    auto *button = new ContainerIconButton(ContainerIconButton::Options{
        .tooltip = tooltip, .icon = icon, .background = background, .small = true, .horizontalPadding = 10});
    button->setObjectName(objectName);
    return button;
}

QScrollArea *headerButtonsStrip(QHBoxLayout *buttons)
{
    auto *strip = new HeaderButtonsStrip();
    strip->setObjectName(QStringLiteral("headerButtonsScrollArea"));
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->viewport()->setAutoFillBackground(false); // on the page's own background, as beside the title
    auto *row = new QWidget();
    row->setObjectName(QStringLiteral("scrollContents")); // see-through, as the style sheet has it
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch();
    rowLayout->addLayout(buttons);
    strip->setWidget(row);
    strip->setFixedHeight(row->sizeHint().height() + 6);
    return strip;
}
