// The yardstick of the start-up benchmark: an empty Qt Widgets window of the program's size, built with
// the program's compiler flags, measured by the same probe.
#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "app/startup_probe.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    // Sized as the program sizes its window: 1280 x 800 at most, within the screen's free area.
    window.resize(QSize(1280, 800).boundedTo(window.screen()->availableGeometry().size()));
    StartupProbe::installIfAsked([] { return true; });
    window.show();
    return QApplication::exec();
}
