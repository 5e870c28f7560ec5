#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

class DialogService;
class ExpressApiRepository;
namespace home {
class HomeBloc;
}

namespace settings {

class BackupScreen;
class LexofficeInitialSyncScreen;
class LocalSettingsScreen;
class SupportScreen;

// The backup and support pages as the home screen selects them, each with a new holder as a child of
// the page and no start event.
BackupScreen *buildBackupPage(std::shared_ptr<ExpressApiRepository> api, home::HomeBloc &homeBloc,
                              DialogService &dialogs);
// `email` is the signed-in user's address, the pre-fill of the contact field.
SupportScreen *buildSupportPage(std::shared_ptr<ExpressApiRepository> api, const QString &email,
                                home::HomeBloc &homeBloc);
// The workstation settings page with a new holder that loads the stored values at once.
// `changeLightness` switches the program's theme after a save.
LocalSettingsScreen *buildLocalSettingsPage(home::HomeBloc &homeBloc, bool isAdmin,
                                            std::function<void(bool darkMode)> changeLightness);

// The Lexware Office first synchronisation with a new holder, its repositories bound to the shop's
// connection (`lexwareAppHost`). `shopNumber` gives the current shop's number when a sync is sent.
// The page asks its stack to close it from its back arrow.
LexofficeInitialSyncScreen *buildLexofficeInitialSyncPage(std::shared_ptr<ExpressApiRepository> api,
                                                          std::optional<QString> lexwareAppHost,
                                                          std::shared_ptr<DialogService> dialogs,
                                                          std::function<int()> shopNumber);

} // namespace settings
