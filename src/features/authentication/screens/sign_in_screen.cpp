#include "features/authentication/screens/sign_in_screen.h"

#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/authentication/blocs/sign_in_bloc.h"

namespace authentication {

namespace {

constexpr int maxFormWidth = 600;

} // namespace

SignInScreen::SignInScreen(SignInBloc *signIn, QWidget *parent)
    : QWidget(parent)
    , m_signIn(signIn)
{
    setObjectName(QStringLiteral("signInScreen"));
    setMaximumWidth(maxFormWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(40);

    m_email = new CustomTextField({.label = QStringLiteral("E-Mail"),
                                   .keyboardType = CustomKeyboardType::email,
                                   .required = true,
                                   .topSpacing = 0},
                                  this);
    m_email->setObjectName(QStringLiteral("emailTextField"));
    layout->addWidget(m_email);
    layout->addSpacing(20);

    // The eye button flips between hidden and shown characters; the password starts hidden.
    m_password = new CustomTextField({.label = QStringLiteral("Passwort"),
                                      .keyboardType = CustomKeyboardType::password,
                                      .required = true,
                                      .obscureText = true,
                                      .revealToggle = true,
                                      .topSpacing = 0},
                                     this);
    m_password->setObjectName(QStringLiteral("passwordTextField"));
    layout->addWidget(m_password);
    layout->addSpacing(40);

    m_button =
        new ContainerIconButton({.text = QStringLiteral("Einloggen"), .verticalPadding = 12, .expand = true}, this);
    m_button->setObjectName(QStringLiteral("signInButton"));
    QFont buttonFont = m_button->font();
    buttonFont.setPixelSize(20);
    buttonFont.setBold(true);
    m_button->setFont(buttonFont);
    layout->addWidget(m_button);

    connect(m_button, &QAbstractButton::clicked, this, &SignInScreen::submit);
    connect(m_email, &CustomTextField::submitted, this, &SignInScreen::submit);
    connect(m_password, &CustomTextField::submitted, this, &SignInScreen::submit);
    if (m_signIn)
        connect(m_signIn, &BlocBase::stateChanged, this, &SignInScreen::onStateChanged);
}

void SignInScreen::submit()
{
    // One sign-in at a time: a second press or Enter while one runs is ignored.
    if (!m_signIn || std::holds_alternative<SignInProcess>(m_signIn->state()) || !validateForm(this))
        return;
    const SignInRequired request{m_email->text(), m_password->text()};
    if (m_send)
        m_send(request);
    else
        m_signIn->add(request);
}

void SignInScreen::setEmail(const QString &email)
{
    m_email->setText(email);
}

void SignInScreen::focusPassword()
{
    m_password->focusInput(Qt::OtherFocusReason);
}

void SignInScreen::onStateChanged()
{
    m_button->setBusy(std::holds_alternative<SignInProcess>(m_signIn->state()));
    // Every failure state is a new one (a SignInProcess lies between two), so equal messages in a
    // row each show a bar.
    if (const auto *failure = std::get_if<SignInFailure>(&m_signIn->state()))
        generateCustomFlushBar(this, failure->message, QStringLiteral("Fehler"), true)->show();
}

} // namespace authentication
