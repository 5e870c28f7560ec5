#include "components/header_buttons.h"

#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/icons.h"
#include "components/theme.h"

QToolButton *pageMenuButton(std::function<void()> open)
{
    auto *menu = new QToolButton();
    menu->setObjectName(QStringLiteral("menuButton"));
    menu->setIcon(kitIcon(IconKind::menu, themeColors().onSurface));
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
    back->setIcon(kitIcon(IconKind::arrowBack, themeColors().onSurface));
    return back;
}

QToolButton *headingCloseButton(QWidget *owner, const std::function<void()> &onClose)
{
    auto *close = new QToolButton(owner);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Schließen"));
    close->setIcon(kitIcon(IconKind::cancel, themeColors().muted));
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
