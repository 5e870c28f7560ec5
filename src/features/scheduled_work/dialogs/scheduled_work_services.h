#pragma once

#include <functional>
#include <memory>

#include <QDateTime>

#include "user_repository/models/user.h"

class DateTimePickers;
class DialogService;

namespace scheduled_work {

// What the work plan and its editors are opened with besides their holders: the modal window service,
// the pickers, the clock, the signed-in user and whether the window is narrow.
struct ScheduledWorkServices {
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<DateTimePickers> pickers{};
    std::function<QDateTime()> clock{};
    std::optional<User> user{};
    std::function<bool()> mobile{};

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
    bool isMobile() const { return mobile && mobile(); }
    bool isAdmin() const { return user && user->admin; }
};

} // namespace scheduled_work
