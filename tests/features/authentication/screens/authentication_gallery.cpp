// Draws the sign-in screen and the expired sign-in dialog offscreen into PNG files, light and dark:
// authentication_gallery <folder>.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>

#include "components/custom_text_field.h"
#include "components/theme.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/sign_in_bloc.h"
#include "features/authentication/fake_user_repository.h"
#include "features/authentication/screens/session_expired_dialog.h"
#include "features/authentication/screens/welcome_screen.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace authentication;

namespace {

// An empty body would not do here: co_return is what makes this a coroutine, so that it hands back
// a valid Task that has nothing to wait for.
QCoro::Task<void> galleryNoPreferences()
{
    co_return;
}

void drawSignIn(const QString &folder, const QString &mode)
{
    // The blocs and the page are tied by raw pointers. Locals go in reverse order, so the page
    // goes before signIn and signIn before authentication, and no pointer outlives its target.
    // Keep the order of these declarations.
    auto repository = std::make_shared<FakeUserRepository>();
    AuthenticationBloc authentication(repository, [] { return galleryNoPreferences(); });
    SignInBloc signIn(&authentication, repository, [] {});
    WelcomeScreen page(&signIn);
    page.resize(1280, 800);
    page.show();
    runUntilIdle();
    // Lets pending events finish before the grab, so each picture shows the settled page. With
    // "1_empty" and "dark" the file is sign_in_1_empty_dark.png. arg() works on the literal alone,
    // so a percent sign in the folder's path is left as it is.
    const auto save = [&](const char *name) {
        runUntilIdle();
        page.grab().save(folder + QStringLiteral("/sign_in_%1_%2.png").arg(QString::fromLatin1(name), mode));
    };
    save("1_empty");

    // Sent empty: both fields say what is missing, the first one has the focus.
    QTest::mouseClick(page.findChild<QAbstractButton *>(QStringLiteral("signInButton")), Qt::LeftButton);
    save("2_refused");

    auto *email = page.findChild<CustomTextField *>(QStringLiteral("emailTextField"));
    auto *password = page.findChild<CustomTextField *>(QStringLiteral("passwordTextField"));
    QTest::keyClicks(email->inputWidget(), QStringLiteral("anna@example.de"));
    QTest::keyClicks(password->inputWidget(), QStringLiteral("geheim123"));
    save("3_filled");
    QTest::mouseClick(password->findChild<QAbstractButton *>(QStringLiteral("revealButton")), Qt::LeftButton);
    save("4_revealed");
    repository->release();
}

// The sign-in over pages kept for a refused session, over a window of the program's size.
void drawSessionExpired(const QString &folder, const QString &mode)
{
    auto repository = std::make_shared<FakeUserRepository>();
    AuthenticationBloc authentication(repository, [] { return galleryNoPreferences(); });
    SignInBloc signIn(&authentication, repository, [] {});
    QWidget window;
    window.resize(1280, 800);
    window.show();
    auto *dialog =
        new SessionExpiredDialog(&signIn, QStringLiteral("anna@example.de"), QStringLiteral("Anna Berg"), &window);
    // open() returns at once, so the drawing can go on while the dialog is up.
    dialog->open();
    runUntilIdle();
    dialog->grab().save(folder + QStringLiteral("/session_expired_%1.png").arg(mode));
}

int authenticationGallery(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so this has to be set
    // before; set later, it would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    Theme::instance().applyTo(&app);
    drawSignIn(folder, QStringLiteral("light"));
    drawSessionExpired(folder, QStringLiteral("light"));
    // Switched between the two passes: each draw function builds its widgets anew, so the second
    // pass starts with dark mode already on.
    Theme::instance().setDarkMode(true);
    drawSignIn(folder, QStringLiteral("dark"));
    drawSessionExpired(folder, QStringLiteral("dark"));
    return 0;
}

} // namespace

MORVANTIS_GALLERY(authentication, authenticationGallery)
