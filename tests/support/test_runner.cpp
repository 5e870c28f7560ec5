#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "support/offscreen_screen.h"
#include "support/test_main.h"

namespace morvantis_test {

namespace {

struct Entry {
    const char *className;
    AppKind app;
    TestRun run;
};

struct Gallery {
    const char *name;
    GalleryMain main;
};

std::vector<Gallery> &galleries()
{
    static std::vector<Gallery> entries;
    return entries;
}

// Filled by static registrations before main runs; a function-local static so that its construction
// never depends on the order in which the test files' statics are initialised.
std::vector<Entry> &registry()
{
    static std::vector<Entry> entries;
    return entries;
}

std::unique_ptr<QCoreApplication> makeApplication(AppKind kind, int &argc, char *argv[])
{
    switch (kind) {
    case AppKind::Widgets: {
        auto app = std::make_unique<QApplication>(argc, argv);
        app->setAttribute(Qt::AA_Use96Dpi, true);
        return app;
    }
    case AppKind::Gui: {
        auto app = std::make_unique<QGuiApplication>(argc, argv);
        app->setAttribute(Qt::AA_Use96Dpi, true);
        return app;
    }
    case AppKind::Core:
        break;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Work a test class left scheduled runs now: a double's answer due on the next turn of the event loop, a
// deferred delete, a handler resuming to find its holder gone. Its frames are then freed before the leak
// check at exit, and a fault in that late work fails this run instead of going unseen.
void settle()
{
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace

Registration::Registration(const char *className, AppKind app, TestRun run)
{
    registry().push_back({className, app, run});
}

GalleryRegistration::GalleryRegistration(const char *name, GalleryMain main)
{
    galleries().push_back({name, main});
}

namespace {

// "-gallery <name> [arguments]": the gallery runs as if it were the program, with the arguments after
// its name.
int runGallery(int argc, char *argv[])
{
    for (const Gallery &gallery : galleries()) {
        if (qstrcmp(argv[2], gallery.name) == 0) {
            // Some galleries save straight into the folder they are given: one not there yet would
            // silently get no pictures. "-fit" asks for no pictures (support/widget_gallery.h).
            if (argc > 3 && qstrcmp(argv[3], "-fit") != 0)
                QDir().mkpath(QFile::decodeName(argv[3]));
            argv[2] = argv[0];
            return gallery.main(argc - 2, argv + 2);
        }
    }
    std::fprintf(stderr, "No gallery named %s; this executable has:", argv[2]);
    for (const Gallery &gallery : galleries())
        std::fprintf(stderr, " %s", gallery.name);
    std::fprintf(stderr, "\n");
    return 1;
}

} // namespace

} // namespace morvantis_test

int main(int argc, char *argv[])
{
    using namespace morvantis_test;
    if (argc >= 3 && qstrcmp(argv[1], "-gallery") == 0)
        return runGallery(argc, argv);
    QByteArray only;
    if (argc >= 3 && qstrcmp(argv[1], "-class") == 0) {
        only = argv[2];
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    std::vector<Entry> selected;
    for (const Entry &entry : registry()) {
        if (only.isEmpty() || only == entry.className)
            selected.push_back(entry);
    }
    if (selected.empty()) {
        std::fprintf(stderr, "No test class named %s\n", only.constData());
        return 1;
    }
    // Settings, caches and files stay in a folder of this run: a test never finds what another test
    // process (or the developer's own program) stored, say a workstation registered as a till.
    QTemporaryDir home;
    if (home.isValid()) {
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QByteArray folder = QFile::encodeName(home.path()) + '/' + QByteArray(variable).toLower();
            qputenv(variable, folder);
        }
    }
    // A screen of the size the tests are made for ("1280x720"), where they ask for one; otherwise the
    // offscreen platform's own.
    std::unique_ptr<QTemporaryDir> screen;
    const QList<QByteArray> screenSize = qgetenv("MORVANTIS_TEST_SCREEN").split('x');
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenSize.size() == 2)
        screen = useOffscreenScreen(QSize(screenSize.at(0).toInt(), screenSize.at(1).toInt()));
    // One application for the whole run, of the most demanding kind any selected class needs.
    AppKind kind = AppKind::Core;
    for (const Entry &entry : selected) {
        if (entry.app > kind)
            kind = entry.app;
    }
    auto app = makeApplication(kind, argc, argv);
    int failed = 0;
    for (const Entry &entry : selected) {
        failed |= entry.run(argc, argv);
        settle();
    }
    return failed;
}
