#pragma once

#include <optional>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"

// What the delete confirmation asks about: "<noun> wirklich <löschen>?".
struct DeleteDialogRequest {
    QString noun{};
    QString article{}; // definite article as the caller passes it, usually lower case ("die")
    std::optional<QString> customMessage{};
    std::optional<QString> deleteReplacement{}; // verb in place of "löschen"
    std::optional<int> maxWidth{};
};

// A confirmation that asks yes or no: `confirmed` by the button made of `confirm` ("confirmButton"),
// `dismissed` by "Abbrechen" ("cancelButton") after it and by the cancel icon.
class ConfirmOrCancelBody : public ConfirmationBody {
    Q_OBJECT

public:
    ConfirmOrCancelBody(const QString &heading, const QString &explanation, int maxWidth,
                        const ContainerIconButton::Options &confirm, QWidget *parent = nullptr);

Q_SIGNALS:
    void confirmed();
    void dismissed();
};

// The body of the delete confirmation; its confirming button is red.
class DeleteDialog : public ConfirmOrCancelBody {
    Q_OBJECT

public:
    explicit DeleteDialog(const DeleteDialogRequest &request, QWidget *parent = nullptr);

    static QString headingFor(const DeleteDialogRequest &request);
    static QString explanationFor(const DeleteDialogRequest &request);
    static QString confirmLabelFor(const DeleteDialogRequest &request);
};

// The body of the confirmation before a CSV import.
class CsvImportConfirmationDialog : public ConfirmOrCancelBody {
    Q_OBJECT

public:
    // With `wipe` the text says that every existing record is deleted first, and the button is red.
    CsvImportConfirmationDialog(const QString &fileName, int rowCount, bool wipe = false, QWidget *parent = nullptr);

    static QString wipeWarning();
};
