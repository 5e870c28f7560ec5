/*
 * Builds the texts and buttons of confirmation dialogs: one for deleting a record, one for
 * importing a CSV file. Both hand finished strings and the look of the confirm button to
 * ConfirmOrCancelBody, which adds the two buttons and turns their clicks into `confirmed` or
 * `dismissed`. The deletion or import itself is left to whoever listens to these signals.
 */
#include "components/delete_dialog.h"

#include "components/container_icon_button.h"
#include "components/theme.h"

namespace {

// Lowers everything after the first character too: "endgültig LÖSCHEN" becomes "Endgültig
// löschen". An empty word stays empty.
QString capitalized(const QString &word)
{
    if (word.isEmpty())
        return word;
    return word.left(1).toUpper() + word.mid(1).toLower();
}

// Red marks only the import that wipes existing data; otherwise the button keeps the default
// colours of its options.
ContainerIconButton::Options csvImportConfirmOptions(bool wipe)
{
    ContainerIconButton::Options confirm{.text = QStringLiteral("Importieren")};
    if (wipe) {
        confirm.background = QColor(0xd3, 0x2f, 0x2f);
        confirm.foreground = Qt::white;
    }
    return confirm;
}

} // namespace

// The cancel button and the cancel icon end in the same signal, so a listener handles backing out
// once. The object names are shared by every dialog built on this body.
ConfirmOrCancelBody::ConfirmOrCancelBody(const QString &heading, const QString &explanation, int maxWidth,
                                         const ContainerIconButton::Options &confirm, QWidget *parent)
    : ConfirmationBody(heading, explanation, maxWidth, parent)
{
    auto *confirmButton = new ContainerIconButton(confirm);
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    addButton(confirmButton);
    addButton(cancel);
    connect(confirmButton, &ContainerIconButton::clicked, this, &ConfirmOrCancelBody::confirmed);
    connect(cancel, &ContainerIconButton::clicked, this, &ConfirmOrCancelBody::dismissed);
    connect(this, &ConfirmationBody::cancelIconPressed, this, &ConfirmOrCancelBody::dismissed);
}

QString DeleteDialog::headingFor(const DeleteDialogRequest &request)
{
    return request.noun + QStringLiteral(" wirklich ") + request.deleteReplacement.value_or(QStringLiteral("löschen")) +
           QStringLiteral("?");
}

// A custom message replaces the whole sentence, so article and noun then appear in the heading at
// most.
QString DeleteDialog::explanationFor(const DeleteDialogRequest &request)
{
    if (request.customMessage)
        return *request.customMessage;
    return request.article + QStringLiteral(" ") + request.noun +
           QStringLiteral(" wird gelöscht. Diese Aktion kann nicht mehr rückgängig gemacht werden!");
}

// The replacement verb stands inside the heading's sentence as given, but starts the button's
// label, hence the capital: "stornieren" gives "Kunde wirklich stornieren?" and "Stornieren".
QString DeleteDialog::confirmLabelFor(const DeleteDialogRequest &request)
{
    return request.deleteReplacement ? capitalized(*request.deleteReplacement) : QStringLiteral("Löschen");
}

// The texts are worked out before the base exists, so the helpers take all they need from
// `request`. Without a width of its own the dialog gets 800.
DeleteDialog::DeleteDialog(const DeleteDialogRequest &request, QWidget *parent)
    : ConfirmOrCancelBody(
          headingFor(request), explanationFor(request), request.maxWidth.value_or(800),
          {.text = confirmLabelFor(request), .background = QColor(0xd3, 0x2f, 0x2f), .foreground = Qt::white}, parent)
{
    setObjectName(QStringLiteral("deleteDialog"));
}

QString CsvImportConfirmationDialog::wipeWarning()
{
    return QStringLiteral("Achtung: \"Daten überschreiben\" ist aktiviert. Alle bestehenden Daten werden gelöscht und "
                          "durch den Inhalt der CSV-Datei ersetzt!");
}

// The warning is appended as its own paragraph only when `wipe` is set, together with the red
// button.
CsvImportConfirmationDialog::CsvImportConfirmationDialog(const QString &fileName, int rowCount, bool wipe,
                                                         QWidget *parent)
    : ConfirmOrCancelBody(QStringLiteral("CSV-Import bestätigen"),
                          QStringLiteral("Sind Sie sicher, dass Sie die CSV Datei ") + fileName +
                              QStringLiteral("\nmit ") + QString::number(rowCount) +
                              QStringLiteral(" Zeilen importieren wollen?") +
                              (wipe ? QStringLiteral("\n\n") + wipeWarning() : QString()),
                          800, csvImportConfirmOptions(wipe), parent)
{
    setObjectName(QStringLiteral("csvImportDialog"));
}
