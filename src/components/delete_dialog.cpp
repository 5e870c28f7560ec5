#include "components/delete_dialog.h"

#include "components/container_icon_button.h"
#include "components/theme.h"

namespace {

QString capitalized(const QString &word)
{
    if (word.isEmpty())
        return word;
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace

QString DeleteDialog::headingFor(const DeleteDialogRequest &request)
{
    return request.noun + QStringLiteral(" wirklich ") + request.deleteReplacement.value_or(QStringLiteral("löschen")) +
           QStringLiteral("?");
}

QString DeleteDialog::explanationFor(const DeleteDialogRequest &request)
{
    if (request.customMessage)
        return *request.customMessage;
    return request.article + QStringLiteral(" ") + request.noun +
           QStringLiteral(" wird gelöscht. Diese Aktion kann nicht mehr Rückgängig gemacht werden!");
}

QString DeleteDialog::confirmLabelFor(const DeleteDialogRequest &request)
{
    return request.deleteReplacement ? capitalized(*request.deleteReplacement) : QStringLiteral("Löschen");
}

DeleteDialog::DeleteDialog(const DeleteDialogRequest &request, QWidget *parent)
    : ConfirmationBody(headingFor(request), explanationFor(request), request.maxWidth.value_or(800), parent)
{
    setObjectName(QStringLiteral("deleteDialog"));
    auto *confirm = new ContainerIconButton(
        {.text = confirmLabelFor(request), .background = QColor(0xd3, 0x2f, 0x2f), .foreground = Qt::white});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    addButton(confirm);
    addButton(cancel);
    connect(confirm, &ContainerIconButton::clicked, this, &DeleteDialog::confirmed);
    connect(cancel, &ContainerIconButton::clicked, this, &DeleteDialog::dismissed);
    connect(this, &ConfirmationBody::cancelIconPressed, this, &DeleteDialog::dismissed);
}

QString CsvImportConfirmationDialog::wipeWarning()
{
    return QStringLiteral("Achtung: \"Daten überschreiben\" ist aktiviert. Alle bestehenden Daten werden gelöscht und "
                          "durch den Inhalt der CSV-Datei ersetzt!");
}

CsvImportConfirmationDialog::CsvImportConfirmationDialog(const QString &fileName, int rowCount, bool wipe,
                                                         QWidget *parent)
    : ConfirmationBody(QStringLiteral("CSV-Import bestätigen"),
                       QStringLiteral("Sind Sie sicher, dass Sie die CSV Datei ") + fileName +
                           QStringLiteral("\nmit ") + QString::number(rowCount) +
                           QStringLiteral(" Zeilen importieren wollen?") +
                           (wipe ? QStringLiteral("\n\n") + wipeWarning() : QString()),
                       800, parent)
{
    setObjectName(QStringLiteral("csvImportDialog"));
    ContainerIconButton::Options confirmOptions{.text = QStringLiteral("Importieren")};
    if (wipe) {
        confirmOptions.background = QColor(0xd3, 0x2f, 0x2f);
        confirmOptions.foreground = Qt::white;
    }
    auto *confirm = new ContainerIconButton(confirmOptions);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    addButton(confirm);
    addButton(cancel);
    connect(confirm, &ContainerIconButton::clicked, this, &CsvImportConfirmationDialog::confirmed);
    connect(cancel, &ContainerIconButton::clicked, this, &CsvImportConfirmationDialog::dismissed);
    connect(this, &ConfirmationBody::cancelIconPressed, this, &CsvImportConfirmationDialog::dismissed);
}
