#include "features/authentication/screens/welcome_screen.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/style.h"
#include "components/theme.h"
#include "features/authentication/screens/sign_in_screen.h"

namespace authentication {

WelcomeScreen::WelcomeScreen(SignInBloc *signIn, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeScreen"));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("welcomeScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addStretch(1);

    auto *title = new QLabel(QStringLiteral("Willkommen"), content);
    title->setObjectName(QStringLiteral("welcomeTitleLabel"));
    title->setFont(TextStyle{40, 700}.font(title->font()));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(10);

    auto *subtitle = new QLabel(QStringLiteral("bei Morvantis"), content);
    subtitle->setObjectName(QStringLiteral("welcomeSubtitleLabel"));
    subtitle->setFont(TextStyle{20, 400}.font(subtitle->font()));
    subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(subtitle);

    // The form takes the page's width up to its own limit of 600, centred.
    m_form = new SignInScreen(signIn, content);
    m_form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *formRow = new QHBoxLayout();
    formRow->addStretch(1);
    formRow->addWidget(m_form, 1000);
    formRow->addStretch(1);
    column->addLayout(formRow);
    column->addStretch(1);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void WelcomeScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColors().surface);
}

} // namespace authentication
