// Renders the CSV import page with a loaded file offscreen: csv_import_gallery <folder>.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "../settings/fake_file_handling_repository.h"
#include "components/theme.h"
#include "device_repository/models/device.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "support/scripted_dialog_service.h"
#include "support/settled_picture.h"
#include "support/test_main.h"

using namespace csv_import;

namespace {

// Writes a small CSV file, loads it through the real page and holder on an in-memory repository,
// and saves the settled page as csv_import.png in the folder given as first argument, or in the
// current folder without one.
int csvImportGallery(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    Theme::instance().applyTo(&app);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("geraete_b2c.csv"));
    QFile csv(path);
    if (csv.open(QIODevice::WriteOnly))
        csv.write("Gruppe;Hersteller;Modell;Untergruppen;Bild;ID;Display;Akku\n"
                  "Smartphone;Apple;iPhone 15;Pro;;;199,00;79,00\n");
    // Closing flushes the text to disk before the holder opens the file by its path.
    csv.close();
    ScriptedDialogService dialogs;
    CsvImportBloc bloc(CsvImportCategory::device, QStringLiteral("Gerät"), QStringLiteral("Geräte (B2C)"), QString(),
                       Device::csvFields(), std::make_shared<FakeFileHandlingRepository>());
    // Refers to the holder and the dialogs, and being declared after them it is destroyed before
    // them.
    CsvImportScreen page(bloc, dialogs);
    page.resize(1000, 1500);
    page.show();
    bloc.add(SelectedCsvFile{path});
    settledPicture(&page).save(folder + QStringLiteral("/csv_import.png"));
    return 0;
}

} // namespace

MORVANTIS_GALLERY(csv_import, csvImportGallery)
