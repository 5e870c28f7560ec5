#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvantis"));
    QApplication::setOrganizationName(QStringLiteral("Morvantis"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvantis"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
