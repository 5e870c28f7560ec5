#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "csv_import/csv_import_attribute.h"
#include "features/csv_import/blocs/csv_import_bloc.h"

class DialogService;
class ExpressApiRepository;
class QWidget;

namespace csv_import {

class CsvImportScreen;

// The CSV import page of one kind of record, with its CsvImportBloc on a new backup and import
// repository of the shared client as a child of the page. The caller pushes it and removes it on
// `backRequested`.
CsvImportScreen *buildCsvImportPage(std::shared_ptr<ExpressApiRepository> api, CsvImportCategory category,
                                    const QString &singularLabel, const QString &pluralLabel,
                                    const QString &templateFileId, const QList<CsvImportAttribute> &attributes,
                                    DialogService &dialogs);

// What an import button opens: the record's German words, its template file and its column list.
struct CsvImportRouteRequest {
    CsvImportCategory category = CsvImportCategory::customer;
    QString singularLabel{};
    QString pluralLabel{};
    QString templateFileId{};
    QList<CsvImportAttribute> attributes{};
};

// Pushes the import page with a new holder and completes when the page was left. Nothing is reloaded
// afterwards: the list pages follow their topics.
QCoro::Task<void> routeToCsvImport(QWidget *from, std::shared_ptr<ExpressApiRepository> api,
                                   std::shared_ptr<DialogService> dialogs, CsvImportRouteRequest request);

} // namespace csv_import
