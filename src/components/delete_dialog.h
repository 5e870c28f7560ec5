#pragma once

#include <optional>

#include "components/custom_dialog.h"

// What the delete confirmation asks about: "<noun> wirklich <löschen>?".
struct DeleteDialogRequest {
    QString noun{};
    QString article{}; // definite article as the caller passes it, usually lower case ("die")
    std::optional<QString> customMessage{};
    std::optional<QString> deleteReplacement{}; // verb in place of "löschen"
    std::optional<int> maxWidth{};
};

// The body of the delete confirmation. `confirmed` when the red button is pressed, `dismissed` by
// "Abbrechen" and the cancel icon.
class DeleteDialog : public ConfirmationBody {
    Q_OBJECT

public:
    explicit DeleteDialog(const DeleteDialogRequest &request, QWidget *parent = nullptr);

    static QString headingFor(const DeleteDialogRequest &request);
    static QString explanationFor(const DeleteDialogRequest &request);
    static QString confirmLabelFor(const DeleteDialogRequest &request);

Q_SIGNALS:
    void confirmed();
    void dismissed();
};

// The body of the confirmation before a CSV import.
class CsvImportConfirmationDialog : public ConfirmationBody {
    Q_OBJECT

public:
    // With `wipe` the text says that every existing record is deleted first, and the button is red.
    CsvImportConfirmationDialog(const QString &fileName, int rowCount, bool wipe = false, QWidget *parent = nullptr);

    static QString wipeWarning();

Q_SIGNALS:
    void confirmed();
    void dismissed();
};
