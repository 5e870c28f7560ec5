#include "app/public_pages.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_view.h"
#include "app/not_found.h"
#include "components/dialog_service.h"
#include "core/logging/logger.h"
#include "features/kiosk/screens/kiosk_mode_select_target.h"
#include "features/outside_workshop/screens/outside_workshop_job.h"
#include "features/outside_workshop/screens/outside_workshop_login.h"
#include "features/public_calendar/screens/public_calendar.h"
#include "features/settings/screens/authentication_redirect_lexoffice.h"
#include "features/store/blocs/store_bloc.h"

using namespace kiosk;
using namespace public_calendar;
using namespace settings;
using namespace store;
using namespace outside_workshop;

namespace {

// The routing's own page for a location that matches no route; not the "404" page.
QWidget *unknownLocationPage(const QString &location)
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("unknownLocationPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *label = new QLabel(QStringLiteral("Keine Seite für diese Adresse: ") + location, page);
    label->setObjectName(QStringLiteral("unknownLocationLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

} // namespace

QString customerFrontendAddress(const QString &store, const QString &jobNumber)
{
    QString base = QStringLiteral(MORVANTIS_CUSTOMER_FRONTEND_URL);
    if (!base.endsWith(u'/'))
        base.append(u'/');
    return base + QString::fromLatin1(QUrl::toPercentEncoding(store)) + u'/' +
           QString::fromLatin1(QUrl::toPercentEncoding(jobNumber)) + QStringLiteral("//");
}

QWidget *buildPublicPage(const RouteMatch &location, const AppServices &services)
{
    if (const auto *kiosk = std::get_if<KioskLocation>(&location)) {
        services.store->add(GetStoreExternalUser{kiosk->shopNumber});
        auto *page = static_cast<KioskModeSelectTarget *>(buildPublicKioskPage(
            {services.api, services.store, nullptr}, kiosk->shopNumber, kiosk->email, kiosk->code));
        // Replacing the route deletes this page, so it happens after the page's own handling is over.
        QObject::connect(
            page, &KioskModeSelectTarget::notFoundRequested, page,
            [page] {
                if (auto *view = qobject_cast<AppView *>(page->window()))
                    view->router().goNamed(QStringLiteral("notFound"));
            },
            Qt::QueuedConnection);
        return page;
    }
    if (const auto *calendar = std::get_if<PublicCalendarLocation>(&location)) {
        services.store->add(GetStoreExternalUser{calendar->shopNumber});
        return buildPublicCalendarPage({services.api, services.store, services.dialogs}, calendar->shopNumber,
                                       calendar->branch, calendar->job, calendar->plz);
    }
    if (const auto *login = std::get_if<WorkshopLoginLocation>(&location)) {
        auto *page = new OutsideWorkshopLogin(login->store, login->errorMessage);
        // Replacing the route deletes this page, so it happens after the page's own handling is over.
        QObject::connect(
            page, &OutsideWorkshopLogin::leadTo, page,
            [page](const QString &next) {
                if (auto *view = qobject_cast<AppView *>(page->window()))
                    view->router().go(next);
            },
            Qt::QueuedConnection);
        return page;
    }
    if (const auto *job = std::get_if<WorkshopJobLocation>(&location)) {
        auto *page = static_cast<OutsideWorkshopJob *>(
            buildOutsideWorkshopJobPage(services.api, job->store, job->jobNumber, job->pin));
        // A job the workshop may not see leads back to the sign-in, which shows why. Replacing the route
        // deletes this page, so it happens after the page's own handling is over.
        QObject::connect(
            page, &OutsideWorkshopJob::signInRequested, page,
            [page, store = job->store](const QString &message) {
                if (auto *view = qobject_cast<AppView *>(page->window()))
                    view->router().go(QStringLiteral("/frontend/worker/store/") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(store)) +
                                      QStringLiteral("?errorMessage=") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(message)));
            },
            Qt::QueuedConnection);
        return page;
    }
    if (const auto *lexoffice = std::get_if<LexofficeReturnLocation>(&location))
        return new AuthenticationRedirectLexoffice(services.api, lexoffice->query);
    if (const auto *link = std::get_if<CustomerLinkLocation>(&location)) {
        const QUrl address(customerFrontendAddress(link->store, link->jobNumber));
        if (!services.dialogs || !services.dialogs->openUrl(address))
            logger().warning(QStringLiteral("Kundenansicht konnte nicht geöffnet werden"));
        auto *empty = new QWidget();
        empty->setObjectName(QStringLiteral("customerLinkPage"));
        return empty;
    }
    if (std::holds_alternative<NotFoundLocation>(location))
        return new NotFound();
    if (const auto *unknown = std::get_if<UnknownLocation>(&location))
        return unknownLocationPage(unknown->location);
    return unknownLocationPage(QString());
}
