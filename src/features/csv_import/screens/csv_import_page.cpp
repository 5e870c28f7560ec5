#include "features/csv_import/screens/csv_import_page.h"

#include "components/page_stack.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "file_handling_repository/api_file_handling_repository.h"

namespace csv_import {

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

QCoro::Task<void> routeToCsvImport(QWidget *from, std::shared_ptr<ExpressApiRepository> api,
                                   std::shared_ptr<DialogService> dialogs, CsvImportRouteRequest request)
{
    PageStack *stack = PageStack::of(from);
    if (!stack || !dialogs)
        co_return;
    CsvImportScreen *page =
        buildCsvImportPage(std::move(api), request.category, request.singularLabel, request.pluralLabel,
                           request.templateFileId, request.attributes, *dialogs);
    // The page holds the dialogs it was built with for as long as it lives.
    QObject::connect(page, &QObject::destroyed, [dialogs] {});
    QObject::connect(page, &CsvImportScreen::backRequested, page, [page] {
        if (PageStack *pages = PageStack::of(page))
            pages->pop(page);
    });
    co_await stack->pushAndWait(page);
}

} // namespace csv_import
