#include "features/authentication/screens/session_expired_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/form_dialog_column.h"
#include "components/theme.h"
#include "features/authentication/blocs/sign_in_event.h"
#include "features/authentication/screens/sign_in_screen.h"

namespace authentication {

namespace {

QWidget *expiredBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sessionExpiredBody"));
    body->setFixedWidth(520);
    return body;
}

} // namespace

SessionExpiredDialog::SessionExpiredDialog(SignInBloc *signIn, const QString &email, const QString &workerName,
                                           QWidget *parent)
    : CustomDialog(expiredBody(), parent)
{
    setObjectName(QStringLiteral("sessionExpiredDialog"));
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    const QString who = workerName.trimmed().isEmpty() ? email : workerName.trimmed();
    QToolButton *close = addDialogHeading(
        column, QStringLiteral("Anmeldung abgelaufen"),
        QStringLiteral("Ihre Anmeldung ist abgelaufen. Ihre noch nicht gespeicherten Eingaben bleiben erhalten, bis "
                       "Sie sich wieder anmelden. Bitte melden Sie sich als %1 wieder an.")
            .arg(who),
        QStringLiteral("sessionExpiredLabel"));
    connect(close, &QAbstractButton::clicked, this, &SessionExpiredDialog::signOutRequested);

    m_form = new SignInScreen(signIn, body());
    m_form->setEmail(email);
    m_emailGiven = !email.isEmpty();
    m_form->sendThrough(
        [this](const SignInRequired &request) { Q_EMIT signInRequested(request.email, request.password); });
    column->addWidget(m_form);

    auto *signOut = new ContainerIconButton({.text = QStringLiteral("Abmelden"),
                                             .background = themeColors().panel,
                                             .foreground = themeColors().onSurface,
                                             .small = true,
                                             .expand = true},
                                            body());
    signOut->setObjectName(QStringLiteral("signOutButton"));
    connect(signOut, &QAbstractButton::clicked, this, &SessionExpiredDialog::signOutRequested);
    column->addSpacing(10);
    column->addWidget(signOut);
}

void SessionExpiredDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would drop the kept entries with the dialog: it asks as "Abmelden" does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT signOutRequested();
        return;
    }
    CustomDialog::keyPressEvent(event);
}

void SessionExpiredDialog::showEvent(QShowEvent *event)
{
    CustomDialog::showEvent(event);
    // The worker's address stands in the form already: the password is what is left to type. Queued, as
    // the dialog gives its first field the focus once it is shown.
    if (m_emailGiven)
        QMetaObject::invokeMethod(
            this,
            [form = QPointer<SignInScreen>(m_form)] {
                if (form)
                    form->focusPassword();
            },
            Qt::QueuedConnection);
}

} // namespace authentication
