#include <QApplication>

#include "app/app_view.h"
#include "app/application.h"
#include "app/push_messaging.h"
#include "components/theme.h"
#include "core/config/server_addresses.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The server addresses are options, not locations: taken first, before anything asks for the
    // backend; what remains is the program and its start location.
    const QStringList arguments = serveraddresses::takeOptions(QApplication::arguments());
    QApplication::setApplicationName(QStringLiteral("Morvantis"));
    QApplication::setOrganizationName(QStringLiteral("Morvantis"));
    QApplication::setApplicationDisplayName(QStringLiteral("Morvantis"));
    Theme::instance().applyTo(&app);

    initializePushMessaging(builtInPushMessagingOptions());

    MorvantisApplication morvantis(arguments);
    morvantis.view().resize(1280, 800);
    morvantis.view().show();
    return QApplication::exec();
}
