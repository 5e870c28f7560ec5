// The yardstick of the start-up benchmark: an empty Qt Widgets window of the program's size, built with
// the program's compiler flags, measured by the same probe.
#include <QApplication>
#include <QWidget>

#include "app/startup_probe.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    StartupProbe::installIfAsked([] { return true; });
    window.show();
    return QApplication::exec();
}
