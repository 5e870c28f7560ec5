#pragma once

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QUrl>

#include "components/dialog_service.h"

// A DialogService for widget and screen tests: every prompt takes the next scripted answer instead of
// waiting for a person, and every request is recorded for the test to inspect. A prompt without a
// scripted answer gives the "no" of its kind (false, none, empty, rejected).
class ScriptedDialogService : public DialogService {
public:
    QQueue<bool> deleteAnswers;
    QQueue<bool> csvImportAnswers;
    QQueue<std::optional<QColor>> colorAnswers;
    QQueue<int> dialogResults;
    QQueue<QString> openFileAnswers;
    QQueue<QStringList> openFilesAnswers;
    QQueue<QString> saveFileAnswers;
    bool openUrlResult = true;

    QList<DeleteDialogRequest> deleteRequests;
    QList<QPair<QString, int>> csvImportRequests;
    QList<bool> csvImportWipes; // whether each import confirmation warned of the wipe
    QList<QString> colorRequests;
    QList<QString> shownDialogs; // object names of the dialogs handed to showDialog
    QList<QUrl> openedUrls;
    QList<QPair<QString, QString>> openFilesRequests; // caption and filter of each multi-file picker

    QCoro::Task<bool> showDeleteDialog(QWidget *, DeleteDialogRequest request) override
    {
        deleteRequests.append(request);
        co_return deleteAnswers.isEmpty() ? false : deleteAnswers.dequeue();
    }
    QCoro::Task<bool> showCsvImportConfirmationDialog(QWidget *, QString fileName, int rowCount, bool wipe) override
    {
        csvImportRequests.append({fileName, rowCount});
        csvImportWipes.append(wipe);
        co_return csvImportAnswers.isEmpty() ? false : csvImportAnswers.dequeue();
    }
    QCoro::Task<std::optional<QColor>> showColorPickerDialog(QWidget *, QString title, std::optional<QColor>) override
    {
        colorRequests.append(title);
        co_return colorAnswers.isEmpty() ? std::nullopt : colorAnswers.dequeue();
    }
    QCoro::Task<int> showDialog(QDialog *dialog) override
    {
        shownDialogs.append(dialog->objectName());
        dialog->deleteLater();
        co_return dialogResults.isEmpty() ? int(QDialog::Rejected) : dialogResults.dequeue();
    }
    QCoro::Task<QString> pickOpenFile(QWidget *, QString, QString) override
    {
        co_return openFileAnswers.isEmpty() ? QString() : openFileAnswers.dequeue();
    }
    QCoro::Task<QStringList> pickOpenFiles(QWidget *, QString caption, QString filter) override
    {
        openFilesRequests.append({caption, filter});
        co_return openFilesAnswers.isEmpty() ? QStringList() : openFilesAnswers.dequeue();
    }
    QCoro::Task<QString> pickSaveFile(QWidget *, QString, QString, QString) override
    {
        co_return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.dequeue();
    }
    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return openUrlResult;
    }
};
