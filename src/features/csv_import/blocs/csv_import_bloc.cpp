#include "features/csv_import/blocs/csv_import_bloc.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "core/utils/enum_texts.h"
#include "core/utils/shown_error.h"
#include "csv_import/csv_reader.h"
#include "file_handling_repository/file_handling_repository.h"

namespace csv_import {

namespace {

// What reading a file on a worker thread gives back: the table, or the failure's text.
struct CsvImportFileRead {
    CsvTable table;
    std::optional<QString> failure;
};

// Runs off the UI thread: a file of ten thousand rows takes far longer to read and split than a frame.
CsvImportFileRead csvImportReadFile(const QString &path)
{
    CsvImportFileRead result;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw unreadableFile(file);
        result.table = readCsvTable(file.readAll());
    } catch (const std::exception &error) {
        result.failure = shownErrorText(error);
    }
    return result;
}

QCoro::Task<CsvImportFileRead> csvImportReadAsync(QString path)
{
    co_return co_await QtConcurrent::run(csvImportReadFile, path);
}

} // namespace

QString csvImportCategoryName(CsvImportCategory category)
{
    static constexpr std::array names{"customer", "job",     "parts",   "individualParts", "maintenances", "device",
                                      "status",   "storage", "process", "condition",       "error",        "loaner"};
    return enumText(category, names, QStringLiteral("loaner"));
}

CsvImportState CsvImportState::copyWith(CsvImportStatus nextStatus, const CsvImportChanges &changes) const
{
    CsvImportState next = *this;
    next.status = nextStatus;
    if (changes.csvImportAttributes)
        next.csvImportAttributes = *changes.csvImportAttributes;
    if (changes.wipe)
        next.wipe = *changes.wipe;
    if (changes.csvFile)
        next.csvFile = *changes.csvFile;
    if (changes.csvColumns)
        next.csvColumns = *changes.csvColumns;
    if (changes.csvRows)
        next.csvRows = *changes.csvRows;
    next.message = changes.message.value_or(QString());
    return next;
}

CsvImportBloc::CsvImportBloc(CsvImportCategory category, QString singularLabel, QString pluralLabel,
                             QString templateFileId, QList<CsvImportAttribute> attributes,
                             std::shared_ptr<FileHandlingRepository> repository, QObject *parent)
    : Bloc<CsvImportState>(QStringLiteral("CsvImportBloc"),
                           CsvImportState{.category = category,
                                          .templateFileId = std::move(templateFileId),
                                          .singularLabel = std::move(singularLabel),
                                          .pluralLabel = std::move(pluralLabel),
                                          .csvImportAttributes = std::move(attributes)},
                           parent)
    , m_repository(std::move(repository))
{
}

void CsvImportBloc::add(const SelectedCsvFile &event)
{
    run(onSelectedFile(event.path), QStringLiteral("SelectedFile"));
}

void CsvImportBloc::add(const ChangeSelectedColumn &event)
{
    QList<CsvImportAttribute> attributes = state().csvImportAttributes;
    if (event.attribute < 0 || event.attribute >= attributes.size())
        return;
    attributes[event.attribute] = attributes[event.attribute].copyWith({.dataColumn = event.column});
    emitState(state().copyWith(CsvImportStatus::loaded, {.csvImportAttributes = attributes}));
}

void CsvImportBloc::add(const SetWipe &event)
{
    emitState(state().copyWith(CsvImportStatus::loaded, {.wipe = event.wipe}));
}

void CsvImportBloc::add(const UploadCsvFile &)
{
    run(onUpload(), QStringLiteral("UploadCsvFile"));
}

QCoro::Task<void> CsvImportBloc::onSelectedFile(QString path)
{
    emitState(state().copyWith(CsvImportStatus::loading));
    try {
        CsvImportFileRead read = co_await guard(csvImportReadAsync(path));
        if (read.failure)
            throw std::runtime_error(read.failure->toStdString());
        CsvTable table = std::move(read.table);
        // An assignment stays where the new file has that column.
        QList<CsvImportAttribute> attributes = state().csvImportAttributes;
        for (CsvImportAttribute &attribute : attributes)
            if (attribute.dataColumn && *attribute.dataColumn > table.columns.size() - 1)
                attribute.dataColumn.reset();
        emitState(state().copyWith(CsvImportStatus::loaded, {.csvImportAttributes = attributes,
                                                             .csvFile = path,
                                                             .csvColumns = std::move(table.columns),
                                                             .csvRows = std::move(table.rows)}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden einer CSV Datei "), error);
        emitState(state().copyWith(CsvImportStatus::error,
                                   {.message = QStringLiteral("Fehler beim Verarbeiten der Datei ") + text}));
    }
}

QCoro::Task<void> CsvImportBloc::onUpload()
{
    const QString uploading = QStringLiteral("CSV-Datei wird hochgeladen\n(Dies kann einige Minuten benötigen)");
    emitState(state().copyWith(CsvImportStatus::loading, {.message = uploading}));
    try {
        const CsvImportState current = state();
        // A device import compares every row with the catalogue first; the overlay tells how far it is.
        const QPointer<CsvImportBloc> self(this);
        const FileHandlingRepository::Progress progress = [self, uploading](const QString &step) {
            if (self && self->state().status == CsvImportStatus::loading)
                self->emitState(self->state().copyWith(CsvImportStatus::loading,
                                                       {.message = step + QStringLiteral("\n(Dies kann einige Minuten "
                                                                                         "benötigen)")}));
        };
        // Every argument is a value of the parameter's own type: no conversion builds a temporary
        // inside the awaited expression.
        const QString kind = csvImportCategoryName(current.category);
        const QStringList header = current.csvColumns.value_or(QStringList());
        const QList<QStringList> rows = current.csvRows.value_or(QList<QStringList>());
        co_await guard(
            m_repository->uploadCsvFile(kind, current.csvImportAttributes, header, rows, current.wipe, progress));
        emitState(state().copyWith(CsvImportStatus::success));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Hochladen einer CSV Datei "), error);
        emitState(state().copyWith(CsvImportStatus::error,
                                   {.message = QStringLiteral("Fehler beim Importieren der Datei (") + text + u')'}));
    }
}

} // namespace csv_import
