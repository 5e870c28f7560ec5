#include "features/csv_import/screens/csv_import_page.h"

#include "features/csv_import/screens/csv_import_screen.h"
#include "file_handling_repository/api_file_handling_repository.h"

CsvImportScreen *buildCsvImportPage(std::shared_ptr<ExpressApiRepository> api, CsvImportCategory category,
                                    const QString &singularLabel, const QString &pluralLabel,
                                    const QString &templateFileId, const QList<CsvImportAttribute> &attributes,
                                    DialogService &dialogs)
{
    auto *bloc = new CsvImportBloc(category, singularLabel, pluralLabel, templateFileId, attributes,
                                   std::make_shared<ApiFileHandlingRepository>(std::move(api)));
    auto *page = new CsvImportScreen(*bloc, dialogs);
    bloc->setParent(page);
    return page;
}
