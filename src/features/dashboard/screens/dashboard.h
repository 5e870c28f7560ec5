#pragma once

#include <functional>

#include <QDateTime>
#include <QWidget>

#include "navigation/session_holders.h"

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
// from the shop state and the signed-in user; it redraws on every change of either.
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
};

} // namespace dashboard
