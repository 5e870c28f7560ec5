#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/bloc/bloc_base.h"
#include "csv_import/csv_import_attribute.h"

class FileHandlingRepository;

namespace csv_import {

// The kinds of records; the value's name is the kind the upload receives.
enum class CsvImportCategory {
    customer,
    job,
    parts,
    individualParts,
    maintenances,
    device,
    status,
    storage,
    process,
    condition,
    error,
    loaner,
};

QString csvImportCategoryName(CsvImportCategory category);

enum class CsvImportStatus { initial, loading, loaded, success, error };

struct CsvImportChanges {
    std::optional<QList<CsvImportAttribute>> csvImportAttributes = std::nullopt;
    std::optional<bool> wipe = std::nullopt;
    std::optional<QString> csvFile = std::nullopt;
    std::optional<QStringList> csvColumns = std::nullopt;
    std::optional<QList<QStringList>> csvRows = std::nullopt;
    std::optional<QString> message = std::nullopt; // not given: empty
};

struct CsvImportState {
    CsvImportStatus status = CsvImportStatus::initial;
    CsvImportCategory category = CsvImportCategory::customer;
    QString templateFileId{};
    QString singularLabel{};
    QString pluralLabel{};
    QList<CsvImportAttribute> csvImportAttributes{};
    bool wipe = false; // replace all existing records instead of adding and updating
    std::optional<QString> csvFile{};
    std::optional<QStringList> csvColumns{};
    std::optional<QList<QStringList>> csvRows{};
    QString message{}; // the busy text or the error text

    CsvImportState copyWith(CsvImportStatus nextStatus, const CsvImportChanges &changes = {}) const;

    bool operator==(const CsvImportState &) const = default;
};

struct SelectedCsvFile {
    QString path;
};
struct ChangeSelectedColumn {
    int attribute = 0;
    std::optional<int> column = std::nullopt; // none: "Keine Daten"
};
struct SetWipe {
    bool wipe = false;
};
// Raised by the page after the user confirmed the import.
struct UploadCsvFile {};

// The CSV import page of one kind of record: reads the chosen file, keeps the user's column
// assignment and hands rows and assignment to the upload.
class CsvImportBloc : public Bloc<CsvImportState> {
    Q_OBJECT

public:
    CsvImportBloc(CsvImportCategory category, QString singularLabel, QString pluralLabel, QString templateFileId,
                  QList<CsvImportAttribute> attributes, std::shared_ptr<FileHandlingRepository> repository,
                  QObject *parent = nullptr);

    void add(const SelectedCsvFile &event);
    void add(const ChangeSelectedColumn &event);
    void add(const SetWipe &event);
    void add(const UploadCsvFile &event);

private:
    QCoro::Task<void> onSelectedFile(QString path);
    QCoro::Task<void> onUpload();

    std::shared_ptr<FileHandlingRepository> m_repository;
};

} // namespace csv_import
