// Renders the AI assistants page with the demo assistants offscreen, light and dark:
// ai_assistants_gallery <folder>.

#include <QApplication>
#include <QDir>
#include <QTest>

#include "components/theme.h"
#include "features/settings/ai_assistants/blocs/mcp_connection_repository.h"
#include "features/settings/ai_assistants/screens/ai_assistants_screen.h"
#include "support/api_test_environment.h"
#include "support/demo_data.h"
#include "support/scripted_dialog_service.h"
#include "support/settled_picture.h"
#include "support/test_main.h"

using namespace settings;

namespace {

int aiAssistantsGallery(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    Theme::instance().applyTo(&app);
    ApiTestEnvironment env;
    const DemoSignIn demo = seedDemoData(env.backend(), QStringLiteral("Werkstatt!2024"));
    env.signIn(demo.email);
    auto dialogs = std::make_shared<ScriptedDialogService>();
    for (const bool dark : {false, true}) {
        Theme::instance().setDarkMode(dark);
        for (const int width : {1100, 500}) {
            AiAssistantsBloc bloc(std::make_shared<McpConnectionRepository>(env.api()));
            AiAssistantsScreen page(bloc, true, dialogs);
            page.resize(width, 800);
            page.show();
            bloc.load();
            settledPicture(&page).save(folder + QStringLiteral("/ai_assistants_%1_%2.png")
                                                    .arg(width)
                                                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
            bloc.close();
        }
    }
    return 0;
}

} // namespace

MORVANTIS_GALLERY(ai_assistants, aiAssistantsGallery)
