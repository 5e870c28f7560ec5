#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "components/delete_dialog.h"

class QDialog;
class QWidget;

// Everything that waits for the user in a modal window or leaves the program through an address:
// confirmations, the colour picker, a feature's own dialogs, file pickers and links. Screens get it
// through their constructor; tests pass a scripted one. Saved files are opened through FileOpener.
class DialogService {
public:
    virtual ~DialogService() = default;

    // True only when the user confirms; cancelling or dismissing in any way gives false.
    virtual QCoro::Task<bool> showDeleteDialog(QWidget *context, DeleteDialogRequest request) = 0;
    // True when the user chooses "Importieren". With `wipe` the dialog warns that the import first deletes
    // every existing record.
    virtual QCoro::Task<bool> showCsvImportConfirmationDialog(QWidget *context, QString fileName, int rowCount,
                                                              bool wipe) = 0;
    // The chosen colour, or none when the user chose "Abbrechen".
    virtual QCoro::Task<std::optional<QColor>> showColorPickerDialog(QWidget *context, QString title,
                                                                     std::optional<QColor> initial) = 0;
    // Shows a feature's own dialog modally and completes with its result code (QDialog::Rejected when
    // it is destroyed before it finishes). The dialog is deleted afterwards.
    virtual QCoro::Task<int> showDialog(QDialog *dialog) = 0;

    // An existing file's path, or empty when the user cancels. `filter` as in "CSV-Dateien (*.csv)".
    virtual QCoro::Task<QString> pickOpenFile(QWidget *context, QString caption, QString filter) = 0;
    // Several existing files' paths in the order chosen, or none when the user cancels. Without an
    // override it asks for one file.
    virtual QCoro::Task<QStringList> pickOpenFiles(QWidget *context, QString caption, QString filter);
    // The chosen path to write, or empty when the user cancels.
    virtual QCoro::Task<QString> pickSaveFile(QWidget *context, QString caption, QString suggestedName,
                                              QString filter) = 0;
    // Told by a page that offers to pick a file, once the user is looking at it: the picker may be made
    // now, so that the pick only has to show it. Nothing by default.
    virtual void prepareFilePick(QWidget *context) { Q_UNUSED(context) }

    // Opens a web page, a mail or a phone link. Only https, mailto and tel are opened; anything else
    // is refused with false, so that an address from a record can never start a program.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The desktop implementation: the kit's dialogs, Qt's file dialogs and the desktop's URL handler.
//
// One file dialog serves the picks in turn and is kept, hidden, in between: a file dialog writes its
// settings to disk (with a sync) and takes down its file-system model when it is destroyed, which held
// the UI thread for tens, at times hundreds, of milliseconds after each pick. Kept, it writes them once,
// when the service or the window it belongs to ends. It belongs to the window of the page that asks,
// not to the page, and stays there between picks: a new parent restyles every widget of it. A pick made
// while it is open gets a dialog of its own. Building it and styling its widgets holds the UI thread for
// tens of milliseconds, which Qt allows on that thread only: prepareFilePick does it while the user looks
// at the page, not after the click.
class WidgetDialogService : public DialogService {
public:
    WidgetDialogService();
    ~WidgetDialogService() override;
    WidgetDialogService(const WidgetDialogService &) = delete;
    WidgetDialogService &operator=(const WidgetDialogService &) = delete;

    QCoro::Task<bool> showDeleteDialog(QWidget *context, DeleteDialogRequest request) override;
    QCoro::Task<bool> showCsvImportConfirmationDialog(QWidget *context, QString fileName, int rowCount,
                                                      bool wipe) override;
    QCoro::Task<std::optional<QColor>> showColorPickerDialog(QWidget *context, QString title,
                                                             std::optional<QColor> initial) override;
    QCoro::Task<int> showDialog(QDialog *dialog) override;
    QCoro::Task<QString> pickOpenFile(QWidget *context, QString caption, QString filter) override;
    QCoro::Task<QStringList> pickOpenFiles(QWidget *context, QString caption, QString filter) override;
    QCoro::Task<QString> pickSaveFile(QWidget *context, QString caption, QString suggestedName,
                                      QString filter) override;
    void prepareFilePick(QWidget *context) override;
    bool openUrl(const QUrl &url) override;

    // Whether `url` may leave the program: https, mailto or tel.
    static bool isOpenableUrl(const QUrl &url);

    struct KeptFileDialog;

private:
    // Shared with the picks under way, which may end after the service.
    std::shared_ptr<KeptFileDialog> m_fileDialog;
};

// Opens links through `dialogs` for a record repository that links out; false while there is none.
std::function<bool(const QUrl &)> linkOpener(std::shared_ptr<DialogService> dialogs);

// Awaits the end of a dialog that is already open. Completes with its result code, or with
// QDialog::Rejected when the dialog is destroyed first.
QCoro::Task<int> dialogFinished(QDialog *dialog);

// Shows `body` in a dialog frame over `context` and answers whether it was confirmed; closing the
// frame otherwise counts as no.
QCoro::Task<bool> askInDialog(QWidget *context, ConfirmOrCancelBody *body);
