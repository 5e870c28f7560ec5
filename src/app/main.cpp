#include <thread>

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

#include "app/app_view.h"
#include "app/application.h"
#include "app/push_messaging.h"
#include "app/startup_probe.h"
#include "components/theme.h"
#include "core/config/server_addresses.h"

#ifdef MORVANTIS_PACKED_RELOCATIONS
// The C library applies the program's packed relative relocations only when the program names the
// library's version for them (src/app/CMakeLists.txt); a reference to that version's symbol names it.
extern "C" char morvantisPackedRelocationsVersion;
__asm__(".symver morvantisPackedRelocationsVersion, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
namespace {
[[gnu::used]] void *const packedRelocationsVersionReference = &morvantisPackedRelocationsVersion;
} // namespace
#endif

int main(int argc, char *argv[])
{
    // Every local time the program builds asks the C library for the zone, and with TZ unset it looks
    // at /etc/localtime on the disk each time: once per date in a list of a thousand jobs. Naming the
    // same file explicitly lets it read the zone once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    // Reading the desktop's font configuration is the longest single step of a start, and the first text
    // the program shows needs it. A thread reads it while the main thread sets up and shows the first
    // frame; the font database may be used from any thread, and the main thread's first text waits for
    // it there instead of reading it again.
    const std::jthread fontConfiguration([] { QFontDatabase::families(); });
    // The server addresses are options, not locations: taken first, before anything asks for the
    // backend; what remains is the program and its start location.
    const QStringList arguments = serveraddresses::takeOptions(QApplication::arguments());
    QApplication::setApplicationName(QStringLiteral("Morvantis"));
    QApplication::setOrganizationName(QStringLiteral("Morvantis"));
    QApplication::setApplicationDisplayName(QStringLiteral("Morvantis"));
    Theme::instance().applyTo(&app);

    initializePushMessaging(builtInPushMessagingOptions());

    MorvantisApplication morvantis(arguments);
    // 1280 x 800, or the screen's free area where that is smaller: without a window manager to fit it,
    // a larger window would stand past the screen's edge with its top bar and page actions out of reach.
    const QSize opening(1280, 800);
    const QScreen *screen = morvantis.view().screen();
    morvantis.view().resize(screen ? opening.boundedTo(screen->availableGeometry().size()) : opening);
    StartupProbe::installIfAsked([&morvantis] {
        const auto *signIn = morvantis.view().findChild<QWidget *>(QStringLiteral("welcomeScreen"));
        return signIn && signIn->isVisible();
    });
    morvantis.view().show();
    return QApplication::exec();
}
