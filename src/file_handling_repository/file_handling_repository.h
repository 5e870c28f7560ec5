#pragma once

#include <functional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "csv_import/csv_import_attribute.h"

// Backups of the shop's data and the CSV import of master data, both through the backend's backup
// import. Failures are thrown: the client's ApiError classes unchanged, BackupFormatError for a
// backup answer that holds no backup, CsvImportError (csv_import/csv_records.h) with a German text
// for a CSV file the import cannot take, FileError when the backup cannot be saved.
class FileHandlingRepository {
public:
    virtual ~FileHandlingRepository() = default;

    // Downloads the shop's backup into the Downloads folder; returns the saved file's path.
    virtual QCoro::Task<QString> downloadBackup() = 0;
    // Sends backup bytes; `wipe` replaces all the shop's data, otherwise records are added and updated.
    virtual QCoro::Task<void> uploadBackup(QByteArray bytes, bool wipe = false) = 0;

    // Called with a German line on each step of a long import ("Gerät 3 von 120 wird abgeglichen").
    using Progress = std::function<void(const QString &)>;

    // Turns the rows into records of `kind` ("customer", "device" ...) by the columns assigned in
    // `attributes` and uploads them; nothing is sent when any row or column fails.
    virtual QCoro::Task<void> uploadCsvFile(QString kind, QList<CsvImportAttribute> attributes, QStringList header,
                                            QList<QStringList> rows, bool wipe, Progress progress = {}) = 0;
};
