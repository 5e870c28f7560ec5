#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "customer_repository/models/customer.h"
#include "features/calendar/dialogs/calendar_services.h"
#include "job_repository/models/job.h"
#include "navigation/session_holders.h"

class QWidget;

namespace calendar {

// The calendar page of the home screen for the signed-in worker's branch: a new holder over a new
// repository, its first load sent, owned by the page. A worker who belongs to no branch gets a notice
// page instead, as there is no branch whose calendar could be shown.
QWidget *buildCalendarPage(std::shared_ptr<ExpressApiRepository> api, CalendarServices services,
                           store::StoreBloc *store, home::HomeBloc *home, std::optional<int> branchNumber);

// The calendar of a branch as a dialog, made for one job or customer (or neither); leaving an
// appointment dialog opened for the job closes it too. Completes when it was closed.
QCoro::Task<void> showJobCalendarDialog(QWidget *from, std::shared_ptr<ExpressApiRepository> api,
                                        CalendarServices services, int branchNumber, std::optional<Job> job,
                                        std::optional<Customer> customer);

// The notice shown in place of the calendar for a worker without a branch.
inline constexpr const char *calendarWithoutBranchText =
    "Ihrem Benutzer ist keine Filiale zugeordnet. Bitte ordnen Sie ihn einer Filiale zu, um den Kalender zu sehen.";

} // namespace calendar
