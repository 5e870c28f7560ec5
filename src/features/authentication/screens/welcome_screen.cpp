#include "features/authentication/screens/welcome_screen.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/style.h"
#include "components/theme.h"
#include "features/authentication/screens/sign_in_screen.h"

namespace authentication {

namespace {

// A centred line of the greeting in its own size and weight.
QLabel *greetingLabel(const QString &text, const QString &name, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(style.font(label->font()));
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

WelcomeScreen::WelcomeScreen(SignInBloc *signIn, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeScreen"));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("welcomeScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    // In the scroll area before it is filled: each widget is then styled once as it is made, where a
    // filled page set into it later would be styled all over again. Named as the application's style
    // sheet names a scroll area's see-through contents: a style sheet of the area's own would be
    // looked through for every widget of the page.
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("scrollContents"));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addStretch(1);

    column->addWidget(
        greetingLabel(QStringLiteral("Willkommen"), QStringLiteral("welcomeTitleLabel"), TextStyle{40, 700}, content));
    column->addSpacing(10);
    column->addWidget(greetingLabel(QStringLiteral("bei Morvantis"), QStringLiteral("welcomeSubtitleLabel"),
                                    TextStyle{20, 400}, content));

    // The form takes the page's width up to its own limit of 600, centred.
    m_form = new SignInScreen(signIn, content);
    m_form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *formRow = new QHBoxLayout();
    formRow->addStretch(1);
    formRow->addWidget(m_form, 1000);
    formRow->addStretch(1);
    column->addLayout(formRow);
    column->addStretch(1);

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
