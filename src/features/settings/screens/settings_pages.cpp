#include "features/settings/screens/settings_pages.h"

#include "components/page_stack.h"
#include "customer_repository/api_customer_repository.h"
#include "features/settings/blocs/backup_bloc.h"
#include "features/settings/blocs/lexoffice_initial_sync_bloc.h"
#include "features/settings/blocs/local_settings_bloc.h"
#include "features/settings/blocs/support_bloc.h"
#include "features/settings/screens/backup_screen.h"
#include "features/settings/screens/lexoffice_initial_sync_screen.h"
#include "features/settings/screens/local_settings_screen.h"
#include "features/settings/screens/support_screen.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "invoice_repository/api_invoice_repository.h"

using namespace home;

namespace settings {

BackupScreen *buildBackupPage(std::shared_ptr<ExpressApiRepository> api, HomeBloc &homeBloc, DialogService &dialogs)
{
    auto *bloc = new BackupBloc(std::make_shared<ApiFileHandlingRepository>(std::move(api)));
    auto *page = new BackupScreen(*bloc, homeBloc, dialogs);
    bloc->setParent(page);
    return page;
}

SupportScreen *buildSupportPage(std::shared_ptr<ExpressApiRepository> api, const QString &email, HomeBloc &homeBloc)
{
    auto *bloc = new SupportBloc(std::move(api), email);
    auto *page = new SupportScreen(*bloc, homeBloc);
    bloc->setParent(page);
    return page;
}

LocalSettingsScreen *buildLocalSettingsPage(HomeBloc &homeBloc, bool isAdmin,
                                            std::function<void(bool darkMode)> changeLightness)
{
    auto *bloc = new LocalSettingsBloc();
    auto *page = new LocalSettingsScreen(*bloc, homeBloc, isAdmin, std::move(changeLightness));
    bloc->setParent(page);
    bloc->add(LoadLocalSettings{});
    return page;
}

LexofficeInitialSyncScreen *buildLexofficeInitialSyncPage(std::shared_ptr<ExpressApiRepository> api,
                                                          std::optional<QString> lexwareAppHost,
                                                          std::shared_ptr<DialogService> dialogs,
                                                          std::function<int()> shopNumber)
{
    auto *bloc = new LexofficeInitialSyncBloc(std::make_shared<ApiCustomerRepository>(api, lexwareAppHost),
                                              std::make_shared<ApiFileHandlingRepository>(api),
                                              std::make_shared<ApiInvoiceRepository>(api, lexwareAppHost));
    auto *page = new LexofficeInitialSyncScreen(*bloc, std::move(dialogs), std::move(shopNumber));
    bloc->setParent(page);
    QObject::connect(page, &LexofficeInitialSyncScreen::closeRequested, page, [page, bloc] {
        bloc->close();
        if (auto *stack = PageStack::of(page))
            stack->pop(page);
    });
    return page;
}

} // namespace settings
