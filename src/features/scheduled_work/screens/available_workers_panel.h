#pragma once

#include <map>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QWidget>

#include "scheduled_work_repository/models/time_tracking_records.h"
#include "scheduled_work_repository/models/tracked_time_summary.h"
#include "user_repository/models/user.h"

class QVBoxLayout;

namespace scheduled_work {

// The side panel of the work plan: the workers grouped by branch with the terms of their running
// contract and, with the hours overview, the week's worked and planned hours, balance and what is
// still to be planned. A pure view of what the page hands in.
class AvailableWorkersPanel : public QWidget {
    Q_OBJECT

public:
    AvailableWorkersPanel(QList<User> workers, QList<ScheduledWork> shifts,
                          std::optional<std::map<QString, TrackedTimeOverviewEntry>> overview,
                          std::map<int, QString> branchNames, QDateTime weekEnd, QDateTime now,
                          QWidget *parent = nullptr);

    // The texts of the list, top to bottom, for tests: headers upper-cased, each worker's lines joined by "\n".
    QStringList itemTexts() const;

private:
    QWidget *workerRow(const User &user);
    QWidget *weekLines(const TrackedTimeOverviewEntry &entry);

    QList<ScheduledWork> m_shifts;
    std::optional<std::map<QString, TrackedTimeOverviewEntry>> m_overview;
    QDateTime m_weekEnd;
    QDateTime m_now;
    QVBoxLayout *m_list = nullptr;
    QStringList m_texts;
};

} // namespace scheduled_work
