#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QWidget>

#include "navigation/session_holders.h"
#include "statistics_repository/models/statistic_document.h"

class FlowLayout;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace dashboard {

class DashboardBloc;
class MonthlyGraph;

// The first page of the home screen: a greeting, the statistics' figure cards, the ranking of the
// workers (administrators only), the year picker and the monthly graphs. Everything it shows comes
// from the shop state and the signed-in user; the figures are drawn a turn after a change of either,
// and again only when what they show has changed.
class Dashboard : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    Dashboard(authentication::MyUserBloc &myUserBloc, store::StoreBloc &storeBloc, home::HomeBloc &homeBloc,
              DashboardBloc &dashboardBloc, Clock clock = {}, QWidget *parent = nullptr);

private:
    void render();
    void buildStatistics(QWidget *content);
    void addYearStatistics(QVBoxLayout *statistics);
    void renderStatistics();
    void showYear(int currentYear, int shownYear);
    void onDashboardState();
    void chooseYear(int index);

    authentication::MyUserBloc &m_myUserBloc;
    store::StoreBloc &m_storeBloc;
    home::HomeBloc &m_homeBloc;
    DashboardBloc &m_dashboardBloc;
    Clock m_clock;

    QWidget *m_topSpace = nullptr;
    QToolButton *m_menuButton = nullptr;
    QWidget *m_menuSpace = nullptr;
    QLabel *m_greeting = nullptr;
    QWidget *m_statistics = nullptr;
    FlowLayout *m_cards = nullptr;
    QWidget *m_workers = nullptr;
    FlowLayout *m_workerCards = nullptr;
    QComboBox *m_yearPicker = nullptr;
    MonthlyGraph *m_customerGraph = nullptr;
    MonthlyGraph *m_jobGraph = nullptr;

    // What the figure cards, the worker cards and the graphs were last drawn from.
    struct StatisticsShown {
        StatisticDocument document;
        int currentYear = 0;
        int shownYear = 0;
        bool reducedColor = false;
        bool workers = false;
        bool operator==(const StatisticsShown &) const = default;
    };
    std::optional<StatisticsShown> m_statisticsShown;
    bool m_statisticsQueued = false;
};

} // namespace dashboard
