/*
 * Puts the calendar together in two settings, as a page and as a dialog for a job or customer.
 * Both make a repository and a holder, build a CalendarView on them and only then send the first
 * load. The widget around the view owns the holder, so the two go together.
 */
#include "features/calendar/screens/calendar_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "calendar_repository/api_calendar_repository.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "features/calendar/screens/calendar_view.h"

using namespace home;
using namespace store;

namespace calendar {

QWidget *buildCalendarPage(std::shared_ptr<ExpressApiRepository> api, CalendarServices services, StoreBloc *store,
                           HomeBloc *home, std::optional<int> branchNumber)
{
    if (!branchNumber) {
        auto *page = new QWidget();
        page->setObjectName(QStringLiteral("calendarWithoutBranchPage"));
        auto *layout = new QVBoxLayout(page);
        auto *notice = new QLabel(QString::fromUtf8(calendarWithoutBranchText));
        notice->setObjectName(QStringLiteral("noticeLabel"));
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        layout->addWidget(notice, 0, Qt::AlignCenter);
        return page;
    }
    auto repository = std::make_shared<ApiCalendarRepository>(std::move(api));
    // The clock is read here, before the next statement moves the services away.
    auto *bloc = new CalendarBloc(*branchNumber, repository, std::nullopt, std::nullopt, services.clock);
    auto *page = new CalendarView(*bloc, std::move(services), store, home);
    // The view needs the holder to be built, so it can become the holder's parent only afterwards.
    bloc->setParent(page);
    // Sent once the view listens, so that it sees the states the load brings.
    bloc->add(LoadCalendarEvents{});
    return page;
}

QCoro::Task<void> showJobCalendarDialog(QWidget *from, std::shared_ptr<ExpressApiRepository> api,
                                        CalendarServices services, int branchNumber, std::optional<Job> job,
                                        std::optional<Customer> customer)
{
    auto repository = std::make_shared<ApiCalendarRepository>(std::move(api));
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bloc = new CalendarBloc(branchNumber, repository, std::move(job), std::move(customer), services.clock, body);
    std::shared_ptr<DialogService> dialogs = services.dialogs;
    auto *dialog = new CustomDialog(body, from);
    // The callback is kept inside the view, so it holds the dialog weakly and can tell whether it
    // still exists.
    QPointer<CustomDialog> guardDialog(dialog);
    // The appointment dialog for the job was the reason to open this one: leaving it leaves both.
    auto *view = new CalendarView(*bloc, services, nullptr, nullptr, [guardDialog] {
        if (guardDialog)
            guardDialog->reject();
    });
    layout->addWidget(view);
    body->setMinimumSize(900, 640);
    bloc->add(LoadCalendarEvents{});
    // The caller's wait ends with the dialog; until then this coroutine keeps its own share of the
    // dialog service.
    co_await dialogs->showDialog(dialog);
}

} // namespace calendar
