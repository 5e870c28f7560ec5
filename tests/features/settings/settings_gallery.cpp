// Renders the backup and support pages offscreen into PNG files: settings_gallery <folder>.

#include <QApplication>
#include <QDir>
#include <QTest>

#include "components/theme.h"
#include "fake_file_handling_repository.h"
#include "features/settings/screens/backup_screen.h"
#include "features/settings/screens/support_screen.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"
#include "support/no_home_lookups.h"
#include "support/scripted_dialog_service.h"
#include "support/settled_picture.h"
#include "support/test_main.h"

using namespace home;
using namespace settings;

namespace {

// Shows the backup page and then the support page without a screen and saves five pictures of them
// into the given folder. The backup page is led through its views by events added to its bloc,
// with a picture after each step. Its upload is stalled, so the restoring view stands still until
// the picture is taken.
int settingsGallery(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    Theme::instance().applyTo(&app);
    HomeBloc home(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
    ScriptedDialogService dialogs;

    auto files = std::make_shared<FakeFileHandlingRepository>();
    // Holds the upload open until release() at the end.
    files->script.stall(QStringLiteral("uploadBackup"));
    BackupBloc backup(files);
    BackupScreen backupPage(backup, home, dialogs);
    backupPage.resize(1100, 700);
    backupPage.show();
    settledPicture(&backupPage).save(folder + QStringLiteral("/backup_start.png"));
    backup.add(SelectBackupType{BackupType::loadBackup});
    // A real file with a small JSON object, written and closed before the bloc is told its path.
    const QString path = folder + QStringLiteral("/backup_2026-12-14_09-00-00.rep");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("{\"Customer\":[]}");
    file.close();
    backup.add(SelectedFile{path});
    settledPicture(&backupPage).save(folder + QStringLiteral("/backup_upload.png"));
    backup.add(LoadBackup{});
    settledPicture(&backupPage).save(folder + QStringLiteral("/backup_restoring.png"));
    backupPage.resize(700, 900);
    backup.add(ResetBackup{});
    settledPicture(&backupPage).save(folder + QStringLiteral("/backup_narrow.png"));

    // The page is only drawn here and nothing is sent, so no API is passed.
    SupportBloc support(nullptr, QStringLiteral("lena@example.de"));
    SupportScreen supportPage(support, home);
    supportPage.resize(1100, 1300);
    supportPage.show();
    settledPicture(&supportPage).save(folder + QStringLiteral("/support.png"));

    // Lets the stalled upload finish while the bloc and the page still exist.
    files->script.release();
    return 0;
}

} // namespace

MORVANTIS_GALLERY(settings, settingsGallery)
