#include "app/error_screen.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/centred_page.h"
#include "components/container_icon_button.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "shell/home_icons.h"

using namespace authentication;
using namespace home;

ErrorScreen::ErrorScreen(AuthenticationBloc *authentication, std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
    , m_authentication(authentication)
    , m_message(std::move(message))
{
    setObjectName(QStringLiteral("errorScreen"));
    const ThemeColors &colors = themeColors();

    QVBoxLayout *layout = centredPageColumn(this);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("errorIconLabel"));
    icon->setPixmap(homeIconPixmap(HomeIcon::error, colors.error, 100, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    layout->addSpacing(20);

    layout->addWidget(centredPageHeadline(QStringLiteral("Oh Nein!"), QStringLiteral("errorTitleLabel"), 2, this));

    auto *text = new QLabel(QStringLiteral("Beim Start der App ist ein Fehler aufgetreten"), this);
    text->setObjectName(QStringLiteral("errorTextLabel"));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    text->setContentsMargins(20, 0, 20, 0);
    layout->addWidget(text);

    if (m_message) {
        layout->addSpacing(20);
        auto *messageLabel = new QLabel(*m_message, this);
        messageLabel->setObjectName(QStringLiteral("errorMessageLabel"));
        messageLabel->setTextFormat(Qt::PlainText);
        messageLabel->setAlignment(Qt::AlignHCenter);
        messageLabel->setWordWrap(true);
        messageLabel->setContentsMargins(20, 0, 20, 0);
        messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.error.name()));
        layout->addWidget(messageLabel);
    }
    layout->addSpacing(20);

    auto *button = new ContainerIconButton({.text = QStringLiteral("Zum Login"), .verticalPadding = 10}, this);
    button->setObjectName(QStringLiteral("toLoginButton"));
    button->setMaximumWidth(200);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, &ErrorScreen::toLogin);
}

void ErrorScreen::toLogin()
{
    // Pushed over the splash page, the error page goes too, so that the welcome page is what shows.
    if (PageStack *stack = PageStack::of(this); stack && stack->pushedPages().contains(this))
        stack->pop(this);
    if (m_authentication)
        m_authentication->add(AuthenticationUserChanged{});
}

void ErrorScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColors().surface);
}
