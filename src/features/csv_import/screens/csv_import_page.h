#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "csv_import/csv_import_attribute.h"
#include "features/csv_import/blocs/csv_import_bloc.h"

class CsvImportScreen;
class DialogService;
class ExpressApiRepository;

// The CSV import page of one kind of record, with its CsvImportBloc on a new backup and import
// repository of the shared client as a child of the page. The caller pushes it and removes it on
// `backRequested`.
CsvImportScreen *buildCsvImportPage(std::shared_ptr<ExpressApiRepository> api, CsvImportCategory category,
                                    const QString &singularLabel, const QString &pluralLabel,
                                    const QString &templateFileId, const QList<CsvImportAttribute> &attributes,
                                    DialogService &dialogs);
