#include "app/application.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "api_repository/express_api_repository.h"
#include "app/app_view.h"
#include "app/session_ending.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/wheel_guard.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "features/jobs/dialogs/job_tool_dialogs.h"
#include "features/pos/blocs/tcp_zvt_service.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/screens/pos_program.h"
#include "features/store/blocs/store_bloc.h"
#include "platform/desktop_file_opener.h"
#include "platform/printing/desktop_pdf_printer.h"
#include "shop_repository/api_shop_repository.h"
#include "statistics_repository/api_statistics_repository.h"
#include "user_repository/api_user_repository.h"

using namespace jobs;
using namespace pos;
using namespace store;

QString startLocation(const QStringList &arguments)
{
    return arguments.size() > 1 && !arguments.at(1).isEmpty() ? arguments.at(1) : QStringLiteral("/");
}

namespace {

// Qt's German texts as Debian installs them (qt6-translations-l10n); the program speaks German whatever
// the desktop's language.
std::unique_ptr<QTranslator> installQtGermanTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder) ||
        !QCoreApplication::installTranslator(translator.get())) {
        logger().warning(QStringLiteral("Qt translations not found in ") + folder);
        return nullptr;
    }
    return translator;
}

void removeDocumentsOfYesterday()
{
    removeTemporaryDocumentsBefore(QDateTime::currentDateTime().addDays(-1));
}

} // namespace

MorvantisApplication::MorvantisApplication(const QStringList &arguments, std::shared_ptr<FileOpener> files)
    : m_qtTranslations(installQtGermanTranslations())
{
    // Opened documents are kept a day at most, also on a workstation that runs for weeks.
    removeDocumentsOfYesterday();
    m_documentSweep = std::make_unique<QTimer>();
    m_documentSweep->setInterval(std::chrono::hours(1));
    QObject::connect(m_documentSweep.get(), &QTimer::timeout, &removeDocumentsOfYesterday);
    m_documentSweep->start();

    // The features that are built replace their entry points' placeholders.
    installJobToolEntryPoints();

    // The first construction of the client fixes the process-wide instance.
    std::shared_ptr<ExpressApiRepository> api = ExpressApiRepository::instance();
    auto shops = std::make_shared<ApiShopRepository>(api);
    auto statistics = std::make_shared<ApiStatisticsRepository>(api);
    auto users = std::make_shared<ApiUserRepository>(api);
    m_store = std::make_unique<StoreBloc>(statistics, shops, users);

    m_services = AppServices{.api = api,
                             .store = m_store.get(),
                             .dialogs = std::make_shared<WidgetDialogService>(),
                             .files = files ? std::move(files) : std::make_shared<DesktopFileOpener>(),
                             .printer = std::make_shared<DesktopPdfPrinter>()};
    // Tills reach their card terminal and receipt printer over TCP and open saved receipts and exports
    // on the desktop.
    programTillEnvironment().zvtServiceFactory = tcpZvtServiceFactory();
    programTillEnvironment().receiptPrinter = std::make_shared<NetworkReceiptPrinter>();
    programTillEnvironment().fileOpener = m_services.files;
    FlushBar::setFileOpener(m_services.files);
    m_view = std::make_unique<AppView>(m_services, startLocation(arguments));
    installWheelGuard(m_view.get());
    m_sessionEnding = std::make_unique<SessionEnding>([view = m_view.get()] { return view->close(); });
}

MorvantisApplication::~MorvantisApplication()
{
    m_sessionEnding.reset();
    m_view.reset();
    FlushBar::setFileOpener(nullptr);
    m_store->close();
    // Handlers still waiting on the backend end now, with their holders gone, instead of never.
    m_services.api->abortRequests();
    removeOwnTemporaryDocuments();
}
