// Qt's own widgets as the program shows them, under the application's style sheet, in light and dark mode:
// the date and time pickers with the calendar's year and month choice, a combo box and its list, a
// menu and a line edit's own menu, a tool tip, the file dialog with the question before a file is
// written over, the print preview and the print dialog behind its "Drucken".
//   platform_tests -gallery qtwidgets [folder]   draws them into PNG files
//   platform_tests -gallery qtwidgets -fit       (ctest: gallery_fit.qtwidgets) fails when one of them
//                                                 does not fit the screen, or shows a text cut or not at all
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QVBoxLayout>

#include "../media_components/pdf_fixture.h"
#include "components/custom_dialog.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/theme.h"
#include "core/local_cache.h"
#include "platform/printing/desktop_pdf_printer.h"
#include "support/drawn_texts.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

namespace qtwidgets {

// Draws `window` into a file, or, when checking, checks its fit and every text it shows.
void look(QWidget *window, const QString &name)
{
    gallery::save(window, name);
    if (!gallery::checkingFit())
        return;
    const QString mode = Theme::instance().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    for (const QString &cut : cutTexts(window))
        gallery::misfits() << name + u' ' + mode + QStringLiteral(": ") + cut;
}

// The visible top-level window of class `T` other than `except`, once there is one.
template <typename T> T *shownWindow(const QWidget *except = nullptr)
{
    T *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *window = qobject_cast<T *>(top); window && window != except && window->isVisible())
                    found = window;
            }
            return found != nullptr;
        },
        5000);
    return found;
}

QWidget *shownTopLevel(const char *className)
{
    QWidget *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->inherits(className) && top->isVisible())
                    found = top;
            }
            return found != nullptr;
        },
        5000);
    return found;
}

// The program's window behind the dialogs: they open over it, as over a page.
QWidget *programWindow()
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("programWindow"));
    window->setAutoFillBackground(true);
    window->setGeometry(QRect(QPoint(0, 0), gallery::screenSize));
    window->show();
    return window;
}

void datePicker(QWidget *window, DateTimePickers &pickers)
{
    // The 16th: two-digit days before and after it, the week numbers of a whole month, a weekend.
    QCoro::connect(pickers.pickDate(window, QDate(2025, 3, 16), QDate(2023, 1, 1), QDate(2100, 1, 1)), window,
                   [](std::optional<QDate>) {});
    auto *dialog = shownWindow<CustomDialog>();
    if (!dialog) {
        gallery::misfits() << QStringLiteral("date-picker: the picker did not open");
        return;
    }
    look(dialog, QStringLiteral("date-picker"));
    auto *calendar = dialog->findChild<QCalendarWidget *>();
    // The year is typed into a spin box in the calendar's bar; the month is chosen from a menu.
    if (auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"))) {
        QTest::mouseClick(year, Qt::LeftButton);
        look(dialog, QStringLiteral("date-picker-year"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    if (auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))) {
        QTimer::singleShot(0, dialog, [] {
            if (QMenu *menu = shownWindow<QMenu>()) {
                look(menu, QStringLiteral("date-picker-months"));
                menu->close();
            }
        });
        month->showMenu();
    }
    dialog->reject();
}

void timePicker(QWidget *window, DateTimePickers &pickers)
{
    QCoro::connect(pickers.pickTime(window, QTime(14, 30)), window, [](std::optional<QTime>) {});
    auto *dialog = shownWindow<CustomDialog>();
    if (!dialog) {
        gallery::misfits() << QStringLiteral("time-picker: the picker did not open");
        return;
    }
    look(dialog, QStringLiteral("time-picker"));
    dialog->reject();
}

// A drop-down as the forms have it (the worker choice of the job editor), closed and open.
void comboBox(QWidget *window)
{
    auto *page = new QWidget(window);
    page->setObjectName(QStringLiteral("comboPage"));
    page->setGeometry(40, 40, 500, 300);
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    auto *combo = new QComboBox(page);
    combo->setObjectName(QStringLiteral("workerComboBox"));
    combo->addItems({QStringLiteral("Kein Mitarbeiter"), QStringLiteral("Anna Becker"),
                     QStringLiteral("Jonas Hoffmann"), QStringLiteral("Sophie Wagner-Schäfer")});
    layout->addWidget(combo);
    layout->addStretch();
    page->show();
    look(page, QStringLiteral("combo-box"));
    combo->showPopup();
    look(combo->view()->window(), QStringLiteral("combo-box-list"));
    combo->hidePopup();
    delete page;
}

// A menu as the home screen's "more" menu, and the menu Qt gives every line edit.
void menus(QWidget *window)
{
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("moreMenu"));
    for (const char *entry : {"Angekaufte Geräte", "Rechnungen", "Kalender", "Mitarbeiterplanung"})
        menu->addAction(QString::fromUtf8(entry));
    menu->popup(window->mapToGlobal(QPoint(window->width() - 200, window->height() - 200)));
    look(menu, QStringLiteral("menu"));
    menu->close();
    delete menu;

    auto *line = new QLineEdit(QStringLiteral("Ladebuchse"), window);
    line->setObjectName(QStringLiteral("nameEdit"));
    line->setGeometry(40, 40, 300, 40);
    line->show();
    line->selectAll();
    QMenu *standard = line->createStandardContextMenu();
    standard->setObjectName(QStringLiteral("lineEditMenu"));
    standard->popup(line->mapToGlobal(QPoint(20, 20)));
    look(standard, QStringLiteral("line-edit-menu"));
    standard->close();
    delete standard;
    delete line;
}

void toolTip(QWidget *window)
{
    QToolTip::showText(window->mapToGlobal(QPoint(300, 200)), QStringLiteral("Auftrag auf\nBriefpapier drucken"),
                       window);
    if (QWidget *tip = shownTopLevel("QTipLabel"))
        look(tip, QStringLiteral("tool-tip"));
    else
        gallery::misfits() << QStringLiteral("tool-tip: no tool tip showed");
    QToolTip::hideText();
}

// The file dialog as a save asks for a CSV file, in a folder with files, and the question Qt asks before
// it writes over one of them.
void fileDialog(QWidget *window, DialogService &dialogs, const QString &folder)
{
    QCoro::connect(dialogs.pickSaveFile(window, QStringLiteral("CSV-Datei speichern"), QStringLiteral("Kunden.csv"),
                                        QStringLiteral("CSV-Dateien (*.csv)")),
                   window, [](QString) {});
    auto *dialog = shownWindow<QFileDialog>();
    if (!dialog) {
        gallery::misfits() << QStringLiteral("file-dialog: the file dialog did not open");
        return;
    }
    dialog->setDirectory(folder);
    auto *files = dialog->findChild<QListView *>(QStringLiteral("listView"));
    (void)QTest::qWaitFor([files] { return files && files->model()->rowCount(files->rootIndex()) >= 3; }, 5000);
    dialog->selectFile(folder + QStringLiteral("/Kunden.csv"));
    look(dialog, QStringLiteral("file-dialog"));
    if (auto *detail = dialog->findChild<QToolButton *>(QStringLiteral("detailModeButton"))) {
        QTest::mouseClick(detail, Qt::LeftButton);
        look(dialog, QStringLiteral("file-dialog-details"));
    }
    // Qt asks in a message box of its own event loop: looked at from there, and answered "Nein".
    QTimer::singleShot(0, dialog, [dialog] {
        if (auto *question = shownWindow<QMessageBox>(dialog)) {
            look(question, QStringLiteral("file-dialog-overwrite"));
            question->reject();
        } else {
            gallery::misfits() << QStringLiteral("file-dialog-overwrite: Qt asked nothing");
        }
    });
    QPushButton *save = nullptr;
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        save = qobject_cast<QPushButton *>(buttons->button(QDialogButtonBox::Save));
    if (save)
        QTest::mouseClick(save, Qt::LeftButton);
    else
        gallery::misfits() << QStringLiteral("file-dialog: no \"Speichern\"");
    dialog->reject();
}

// The preview that "Etikett drucken" opens, and the print dialog behind its "Drucken". Both run event
// loops of their own: each is looked at from there and closed without printing.
void printing()
{
    DesktopPdfPrinter printer;
    QTimer::singleShot(0, [] {
        QWidget *preview = shownTopLevel("QPrintPreviewDialog");
        if (!preview) {
            gallery::misfits() << QStringLiteral("print-preview: the preview did not open");
            return;
        }
        look(preview, QStringLiteral("print-preview"));
        QAction *print = nullptr;
        for (QAction *action : preview->findChildren<QAction *>()) {
            if (action->text().remove(u'&') == QStringLiteral("Drucken"))
                print = action;
        }
        QTimer::singleShot(0, preview, [preview] {
            if (auto *dialog = shownWindow<QPrintDialog>(preview)) {
                look(dialog, QStringLiteral("print-dialog"));
                // "Einstellungen >>" opens the pages, copies and layout, with their spin boxes.
                for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                    if (button->text().endsWith(QStringLiteral(">>"))) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        look(dialog, QStringLiteral("print-dialog-options"));
                    }
                }
                dialog->reject();
            } else {
                gallery::misfits() << QStringLiteral("print-dialog: \"Drucken\" opened no print dialog");
            }
            QMetaObject::invokeMethod(preview, "reject", Qt::QueuedConnection);
        });
        if (print)
            print->trigger();
        else
            gallery::misfits() << QStringLiteral("print-preview: no \"Drucken\"");
    });
    try {
        printer.printPdf(sampleLabelPdf(), QStringLiteral("Etikett"));
    } catch (const std::exception &error) {
        gallery::misfits() << QStringLiteral("print-preview: ") + QString::fromUtf8(error.what());
    }
}

int qtWidgetGallery(int argc, char **argv)
{
    QTemporaryDir folder;
    return gallery::run(
        argc, argv,
        [&folder] {
            static QTranslator german;
            if (QCoreApplication::translate("QFileDialog", "Save") == QStringLiteral("Save") &&
                german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QCoreApplication::installTranslator(&german);
            // A German shop's desktop: Qt's file dialog writes sizes and dates in the desktop's language.
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            setPreferenceStorePath(folder.filePath(QStringLiteral("preferences.ini")));
            const QString files = folder.filePath(QStringLiteral("Exporte"));
            QDir().mkpath(files);
            for (const char *name : {"Kunden.csv", "Aufträge 2025.csv", "Rechnungen.csv"}) {
                QFile file(files + u'/' + QString::fromUtf8(name));
                (void)file.open(QIODevice::WriteOnly);
            }
            QWidget *window = programWindow();
            WidgetDialogService dialogs;
            WidgetDateTimePickers pickers(dialogs);
            datePicker(window, pickers);
            timePicker(window, pickers);
            comboBox(window);
            menus(window);
            toolTip(window);
            fileDialog(window, dialogs, files);
            printing();
            QApplication::processEvents();
            delete window;
        },
        gallery::Modes::bothWhenChecking);
}

} // namespace qtwidgets

MORVANTIS_GALLERY(qtwidgets, qtwidgets::qtWidgetGallery)
