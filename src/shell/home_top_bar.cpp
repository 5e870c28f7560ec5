#include "shell/home_top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include "assets/assets.h"
#include "components/custom_text_field.h"
#include "components/round_avatar.h"
#include "components/theme.h"
#include "shell/home_icons.h"
#include "shell/home_navigation.h"

namespace home {

namespace {

constexpr int scanButtonWidth = 50;
constexpr int scanControlHeight = 40;
constexpr int openScanWidth = 250;
constexpr int scanFieldWidth = 183;

// The scan button's box takes the bar's surface colour and the hover shade of the theme, so that it
// stays part of the bar in dark mode too.
QString scanBox(const ThemeColors &colors)
{
    return QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }"
                          "QToolButton:hover { background: %2; }")
        .arg(colors.surface.name(), colors.hover.name());
}

// The partner's badge: its logo in a white box with a small green dot at the top right corner.
QPixmap partnerBadge(qreal ratio)
{
    QPixmap badge(qRound(50 * ratio), qRound(40 * ratio));
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, 50, 40), 8, 8);
    painter.fillPath(box, Qt::white);
    const QPixmap logo = assetPixmap(QStringLiteral("assets/Lexoffice.png"));
    if (!logo.isNull()) {
        const QSizeF size = QSizeF(logo.size()).scaled(QSizeF(38, 28), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(25 - size.width() / 2, 20 - size.height() / 2, size.width(), size.height()), logo,
                           QRectF(logo.rect()));
    }
    painter.setBrush(QColor(0x43, 0xa0, 0x47));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(QPointF(44, 6), 4, 4);
    return badge;
}

} // namespace

UserAvatar::UserAvatar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("userAvatar"));
    setFixedSize(35, 35);
}

void UserAvatar::setInitials(const QString &initials)
{
    m_initials = initials;
    update();
}

void UserAvatar::setPicture(const QImage &picture)
{
    m_picture = QPixmap::fromImage(picture);
    update();
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(14);
    paintRoundAvatar(this, m_picture, m_initials, bold);
}

HomeTopBar::HomeTopBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeTopBar"));
    setFixedHeight(barHeight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(10);

    layout->addWidget(buildScanControl());

    m_partnerBadges = new QWidget(this);
    m_partnerLayout = new QHBoxLayout(m_partnerBadges);
    m_partnerLayout->setContentsMargins(0, 0, 0, 0);
    m_partnerLayout->setSpacing(10);
    layout->addWidget(m_partnerBadges);

    layout->addStretch(1);
    m_updateNotice = new QToolButton(this);
    m_updateNotice->setObjectName(QStringLiteral("updateNoticeButton"));
    m_updateNotice->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_updateNotice->setFixedHeight(40);
    m_updateNotice->setIconSize(QSize(22, 22));
    m_updateNotice->setCursor(Qt::PointingHandCursor);
    QFont bold = m_updateNotice->font();
    bold.setBold(true);
    m_updateNotice->setFont(bold);
    m_updateNotice->hide();
    layout->addWidget(m_updateNotice);
    layout->addStretch(1);
    connect(m_updateNotice, &QToolButton::clicked, this, &HomeTopBar::updateNoticeClicked);

    m_notifications = new QToolButton(this);
    m_notifications->setObjectName(QStringLiteral("notificationsButton"));
    m_notifications->setToolTip(QStringLiteral("Benachrichtigungen"));
    m_notifications->setAutoRaise(true);
    m_notifications->setIconSize(QSize(24, 24));
    layout->addWidget(m_notifications);

    m_avatar = new UserAvatar(this);
    layout->addWidget(m_avatar);
    m_userName = new QLabel(this);
    m_userName->setObjectName(QStringLiteral("userNameLabel"));
    layout->addWidget(m_userName);

    layout->addWidget(buildUserMenu());

    connect(&Theme::instance(), &Theme::changed, this, &HomeTopBar::restyle);
    restyle();
}

// The scan button, which opens a field for a typed or scanned code in its place.
QWidget *HomeTopBar::buildScanControl()
{
    m_scanControl = new QWidget(this);
    m_scanControl->setObjectName(QStringLiteral("scanControl"));
    m_scanControl->setFixedSize(scanButtonWidth, scanControlHeight);
    m_scanControl->setToolTip(QStringLiteral("QR-Code scannen\n(Strg + Shift)"));
    m_scanControl->setAttribute(Qt::WA_StyledBackground, true);
    auto *scanLayout = new QHBoxLayout(m_scanControl);
    scanLayout->setContentsMargins(0, 0, 0, 0);
    scanLayout->setSpacing(4);
    m_scanButton = new QToolButton(m_scanControl);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    m_scanButton->setFixedSize(scanButtonWidth, scanControlHeight);
    m_scanButton->setIconSize(QSize(24, 24));
    m_scanButton->setCursor(Qt::PointingHandCursor);
    m_scanButton->setToolTip(m_scanControl->toolTip());
    scanLayout->addWidget(m_scanButton);
    m_scanField = new CustomTextField({.label = QStringLiteral("QR-Code"),
                                       .keyboardType = CustomKeyboardType::text,
                                       .topSpacing = 0,
                                       .width = scanFieldWidth,
                                       .isDense = true,
                                       .backgroundColor = themeColors().surface,
                                       .showLabel = false,
                                       .finishOnTapOutside = true,
                                       .style = TextStyle{14, 400},
                                       .onFocusLost =
                                           [this](auto, int) {
                                               closeScanField();
                                           }},
                                      m_scanControl);
    m_scanField->setObjectName(QStringLiteral("scanTextField"));
    m_scanField->hide();
    scanLayout->addWidget(m_scanField);
    connect(m_scanButton, &QToolButton::clicked, this, &HomeTopBar::openScanField);
    connect(m_scanField, &CustomTextField::finished, this, &HomeTopBar::submitScan);
    return m_scanControl;
}

// The options behind the user's name: editing the profile and logging out.
QToolButton *HomeTopBar::buildUserMenu()
{
    m_userMenu = new QToolButton(this);
    m_userMenu->setObjectName(QStringLiteral("userMenuButton"));
    m_userMenu->setToolTip(QStringLiteral("Optionen anzeigen"));
    m_userMenu->setAutoRaise(true);
    m_userMenu->setIconSize(QSize(24, 24));
    m_userMenu->setPopupMode(QToolButton::InstantPopup);
    m_userMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(m_userMenu);
    menu->setObjectName(QStringLiteral("userMenu"));
    QAction *profile = menu->addAction(QStringLiteral("Profil bearbeiten"));
    profile->setObjectName(QStringLiteral("editProfileAction"));
    QAction *logout = menu->addAction(QStringLiteral("Logout"));
    logout->setObjectName(QStringLiteral("logoutAction"));
    m_userMenu->setMenu(menu);
    connect(profile, &QAction::triggered, this, &HomeTopBar::editProfileRequested);
    connect(logout, &QAction::triggered, this, &HomeTopBar::logoutRequested);
    return m_userMenu;
}

void HomeTopBar::restyle()
{
    const ThemeColors &colors = themeColors();
    const qreal ratio = devicePixelRatioF();
    m_scanButton->setIcon(QIcon(homeIconPixmap(HomeIcon::qrCode, colors.primary, 24, ratio)));
    m_scanButton->setStyleSheet(scanBox(colors));
    m_scanControl->setStyleSheet(
        QStringLiteral("QWidget#scanControl { background: %1; border-radius: 8px; }").arg(colors.surface.name()));
    m_scanField->setBoxColor(colors.surface);
    m_updateNotice->setIcon(QIcon(homeIconPixmap(HomeIcon::code, colors.primary, 22, ratio)));
    m_updateNotice->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                                                 "padding: 0 8px; }")
                                      .arg(colors.onSurface.name()));
    const QColor grey(0x9e, 0x9e, 0x9e);
    m_notifications->setIcon(QIcon(homeIconPixmap(HomeIcon::notifications, grey, 24, ratio)));
    m_userMenu->setIcon(QIcon(homeIconPixmap(HomeIcon::expandMore, grey, 24, ratio)));
    m_userMenu->menu()->actions().at(0)->setIcon(QIcon(homeIconPixmap(HomeIcon::person, colors.onSurface, 18, ratio)));
    m_userMenu->menu()->actions().at(1)->setIcon(QIcon(homeIconPixmap(HomeIcon::logout, colors.onSurface, 18, ratio)));
    for (QToolButton *badge : m_partnerBadges->findChildren<QToolButton *>())
        badge->setIcon(QIcon(partnerBadge(ratio)));
    applyScanFieldInk();
}

void HomeTopBar::applyScanFieldInk()
{
    // The scan field lies on the bar's surface colour in both modes, so its text is the text colour on it.
    const ThemeColors &colors = themeColors();
    m_scanField->inputWidget()->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; padding: 6px 0; "
                       "selection-background-color: %2; selection-color: %3; }")
            .arg(colors.onSurface.name(), colors.primary.name(), colors.onPrimary.name()));
}

void HomeTopBar::setUser(const std::optional<User> &user)
{
    // Without a user (its loading failed) the bar shows no name and no initials.
    m_avatar->setInitials(user ? userInitials(*user) : QString());
    m_userName->setText(user ? userDisplayName(*user) : QString());
    if (!user || !user->profilePictureUrl)
        m_avatar->setPicture({});
}

void HomeTopBar::setUserPicture(const QImage &picture)
{
    m_avatar->setPicture(picture);
}

void HomeTopBar::setPartnerConnections(const QList<PartnerConnection> &connections)
{
    const QList<QToolButton *> existing = m_partnerBadges->findChildren<QToolButton *>();
    if (existing.size() == connections.size()) {
        for (qsizetype i = 0; i < connections.size(); ++i)
            existing[i]->setToolTip(QStringLiteral("Mit ") + connections[i].configuration.name +
                                    QStringLiteral(" verbunden"));
        return;
    }
    qDeleteAll(existing);
    for (const PartnerConnection &connection : connections) {
        auto *badge = new QToolButton(m_partnerBadges);
        badge->setObjectName(QStringLiteral("partnerBadgeButton"));
        badge->setFixedSize(50, 40);
        badge->setIconSize(QSize(50, 40));
        badge->setCursor(Qt::PointingHandCursor);
        badge->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
        badge->setIcon(QIcon(partnerBadge(devicePixelRatioF())));
        badge->setToolTip(QStringLiteral("Mit ") + connection.configuration.name + QStringLiteral(" verbunden"));
        m_partnerLayout->addWidget(badge);
        connect(badge, &QToolButton::clicked, this, &HomeTopBar::partnerBadgeClicked);
    }
}

void HomeTopBar::setAvailableVersion(const std::optional<AvailableVersion> &available)
{
    m_available = available;
    const bool shown = showsUpdateNotice(available);
    m_updateNotice->setVisible(shown);
    if (!shown)
        return;
    m_updateNotice->setText(updateNoticeText(*available));
    m_updateNotice->setToolTip(updateNoticeTooltip(*available));
}

void HomeTopBar::openScanField()
{
    m_scanOpen = true;
    m_scanControl->setFixedWidth(openScanWidth);
    m_scanField->show();
    applyScanFieldInk();
    m_scanField->focusInput(Qt::OtherFocusReason);
}

void HomeTopBar::closeScanField()
{
    if (!m_scanOpen)
        return;
    m_scanOpen = false;
    m_scanField->setText(QString());
    // Hidden after the field's own focus handling has finished with it.
    QTimer::singleShot(0, this, [this] {
        if (m_scanOpen)
            return;
        m_scanField->hide();
        m_scanControl->setFixedWidth(scanButtonWidth);
    });
}

void HomeTopBar::toggleScanField()
{
    if (m_scanOpen)
        closeScanField();
    else
        openScanField();
}

void HomeTopBar::submitScan()
{
    if (!m_scanOpen)
        return;
    const QString code = m_scanField->text();
    closeScanField();
    Q_EMIT codeSubmitted(code);
}

} // namespace home
