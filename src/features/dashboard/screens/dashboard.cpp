#include "features/dashboard/screens/dashboard.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/display_elements.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/theme.h"
#include "core/local_cache.h"
#include "core/modules/module_loader.h"
#include "core/utils/text_helpers.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/dashboard/blocs/dashboard_bloc.h"
#include "features/dashboard/blocs/monthly_graph_scale.h"
#include "features/dashboard/screens/monthly_chart.h"
#include "features/dashboard/screens/monthly_graph.h"
#include "features/dashboard/screens/user_stats_card.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"

using namespace authentication;
using namespace home;
using namespace store;

namespace dashboard {

namespace {

const QColor reducedGrey(0x9e, 0x9e, 0x9e);

QLabel *boldHeading(const QString &text, QWidget *parent)
{
    return formHeading(text, {.scale = 2.0, .wordWrap = true}, parent);
}

QList<MonthlyStat> asStats(const auto &values)
{
    QList<MonthlyStat> stats;
    for (const MonthlyStat &value : values)
        stats << value;
    return stats;
}

// The year list opens inside the program's window: by default it follows the screen's edges and
// hangs below the window when the picker sits low in it.
class DashboardYearPicker : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget *popup = view()->window();
        if (popup == window())
            return;
        const QRect frame(window()->mapToGlobal(QPoint(0, 0)), window()->size());
        QRect placed = popup->geometry();
        placed.setHeight(qMin(placed.height(), frame.height()));
        placed.setWidth(qMin(placed.width(), frame.width()));
        if (placed.bottom() > frame.bottom())
            placed.moveBottom(frame.bottom());
        if (placed.top() < frame.top())
            placed.moveTop(frame.top());
        if (placed.right() > frame.right())
            placed.moveRight(frame.right());
        if (placed.left() < frame.left())
            placed.moveLeft(frame.left());
        if (placed != popup->geometry())
            popup->setGeometry(placed);
    }
};

bool workerStatisticsWanted()
{
    const QVariant value = cache().value(CacheKey::showWorkerStatistics);
    return !value.isValid() || value.toBool();
}

} // namespace

Dashboard::Dashboard(MyUserBloc &myUserBloc, StoreBloc &storeBloc, HomeBloc &homeBloc, DashboardBloc &dashboardBloc,
                     Clock clock, QWidget *parent)
    : QWidget(parent)
    , m_myUserBloc(myUserBloc)
    , m_storeBloc(storeBloc)
    , m_homeBloc(homeBloc)
    , m_dashboardBloc(dashboardBloc)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    setObjectName(QStringLiteral("dashboard"));
    // The graphs draw through the charts module once the shop's statistics arrive; loading it (Qt Charts
    // and the OpenGL libraries) meanwhile on a worker keeps the dynamic loader off the UI thread.
    preloadModule(chartsModuleName);
    QScrollArea *scroll = addPageScrollArea(this, QStringLiteral("dashboardScroll"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardContent"));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(0);

    m_topSpace = new QWidget(content);
    column->addWidget(m_topSpace);
    auto *greetingRow = new QHBoxLayout;
    greetingRow->setSpacing(0);
    m_menuButton = new QToolButton(content);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIconSize(QSize(24, 24));
    connect(m_menuButton, &QToolButton::clicked, this,
            [this] { m_homeBloc.add(HomeChangeMenu{.status = HomeStatus::settings}); });
    greetingRow->addWidget(m_menuButton);
    m_menuSpace = new QWidget(content);
    m_menuSpace->setFixedWidth(15);
    greetingRow->addWidget(m_menuSpace);
    m_greeting = boldHeading(QString(), content);
    m_greeting->setObjectName(QStringLiteral("greetingLabel"));
    greetingRow->addWidget(m_greeting, 1);
    column->addLayout(greetingRow);
    column->addSpacing(40);

    buildStatistics(content);
    column->addWidget(m_statistics);
    column->addStretch();

    connect(&m_myUserBloc, &BlocBase::stateChanged, this, &Dashboard::render);
    connect(&m_storeBloc, &BlocBase::stateChanged, this, &Dashboard::render);
    connect(&m_dashboardBloc, &BlocBase::stateChanged, this, &Dashboard::onDashboardState);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // The cards' and graphs' colours come from the theme: drawn again even for the same figures.
        m_statisticsShown.reset();
        render();
    });
    render();
}

void Dashboard::buildStatistics(QWidget *content)
{
    m_statistics = new QWidget(content);
    m_statistics->setObjectName(QStringLiteral("statisticsSection"));
    m_statistics->hide(); // until its figures are drawn
    auto *statistics = new QVBoxLayout(m_statistics);
    statistics->setContentsMargins(0, 0, 0, 0);
    statistics->setSpacing(0);
    auto *cards = new QWidget(m_statistics);
    cards->setObjectName(QStringLiteral("figureCards"));
    m_cards = new FlowLayout(cards, 20, 20);
    statistics->addWidget(cards);

    m_workers = new QWidget(m_statistics);
    m_workers->setObjectName(QStringLiteral("workerSection"));
    auto *workers = new QVBoxLayout(m_workers);
    workers->setContentsMargins(0, 40, 0, 0);
    auto *workerCards = new QWidget(m_workers);
    workerCards->setObjectName(QStringLiteral("workerCards"));
    m_workerCards = new FlowLayout(workerCards, 20, 20);
    m_workerCards->setContentsMargins(3, 0, 3, 0);
    workers->addWidget(workerCards);
    statistics->addWidget(m_workers);

    addYearStatistics(statistics);
}

void Dashboard::addYearStatistics(QVBoxLayout *statistics)
{
    statistics->addSpacing(40);
    auto *heading = boldHeading(QStringLiteral("Statistiken im ausgewählten Jahr"), m_statistics);
    heading->setObjectName(QStringLiteral("yearHeading"));
    statistics->addWidget(heading);
    statistics->addSpacing(10);

    m_yearPicker = new DashboardYearPicker(m_statistics);
    m_yearPicker->setObjectName(QStringLiteral("yearComboBox"));
    m_yearPicker->setPlaceholderText(QStringLiteral("Kalenderjahr auswählen"));
    m_yearPicker->setMinimumWidth(200);
    m_yearPicker->setView(new QListView(m_yearPicker));
    // The arrow is every combo box's, from the application's style sheet.
    m_yearPicker->setStyleSheet(QStringLiteral("QComboBox { padding: 0 10px; border-radius: 12px; min-height: 50px; "
                                               "max-height: 50px; }"
                                               "QComboBox QAbstractItemView::item { min-height: 40px; }"));
    connect(m_yearPicker, &QComboBox::activated, this, &Dashboard::chooseYear);
    statistics->addWidget(m_yearPicker, 0, Qt::AlignLeft);

    statistics->addSpacing(20);
    m_customerGraph = new MonthlyGraph(QStringLiteral("Neue Kunden"), {}, 10, m_statistics);
    m_customerGraph->setObjectName(QStringLiteral("customerGraph"));
    statistics->addWidget(m_customerGraph);
    statistics->addSpacing(30);
    m_jobGraph = new MonthlyGraph(QStringLiteral("Neue Aufträge"), {}, 10, m_statistics);
    m_jobGraph->setObjectName(QStringLiteral("jobGraph"));
    statistics->addWidget(m_jobGraph);
    statistics->addSpacing(20);
    auto *note =
        new QLabel(QStringLiteral("Es kann einige Minuten dauern, bis sich Statistiken aktualisieren."), m_statistics);
    note->setObjectName(QStringLiteral("refreshNote"));
    note->setWordWrap(true);
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, reducedGrey);
    note->setPalette(grey);
    statistics->addWidget(note);
}

void Dashboard::render()
{
    const StoreState &store = m_storeBloc.state();
    const std::optional<User> &user = m_myUserBloc.state().user;
    const bool mobile = store.mobileMode;
    const bool reducedColor = store.store && store.store->shopDetails && store.store->shopDetails->reducedColor;

    m_topSpace->setFixedHeight(mobile ? 20 : 10);
    m_menuButton->setVisible(mobile);
    m_menuSpace->setVisible(mobile);
    m_menuButton->setIcon(kitIcon(IconKind::menu, themeColors().onSurface));
    // The page needs the signed-in user and the shop; the home screen shows it only once both are
    // there, so without them it stays empty rather than greeting nobody.
    const bool ready = user.has_value() && store.store.has_value();
    m_greeting->setVisible(ready);
    if (ready)
        m_greeting->setText(getGreeting(m_clock(), user->firstName, reducedColor));
    if (!ready || !store.statisticDocument) {
        m_statistics->setVisible(false);
        return;
    }
    // The figures are drawn a turn later, once for all the changes of this one: the shop's state changes
    // several times in a row after signing in, and building the page, its cards and its graphs in one
    // turn held the UI thread for over three frames.
    if (m_statisticsQueued)
        return;
    m_statisticsQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_statisticsQueued = false;
            renderStatistics();
        },
        Qt::QueuedConnection);
}

void Dashboard::renderStatistics()
{
    const StoreState &store = m_storeBloc.state();
    const std::optional<User> &user = m_myUserBloc.state().user;
    if (!user || !store.store || !store.statisticDocument)
        return;
    const StatisticDocument &document = *store.statisticDocument;
    const bool reducedColor = store.store->shopDetails && store.store->shopDetails->reducedColor;
    // The year of the figures shown, not the one being loaded: while another year loads, and after it
    // failed, the cards and the picker still name the year they show.
    const int currentYear = m_clock().date().year();
    const int shownYear = store.statisticDocumentYear.value_or(currentYear);
    showYear(currentYear, shownYear);
    m_statistics->setVisible(true);

    // Most changes of the shop's state leave the figures as they are.
    StatisticsShown shown{.document = document,
                          .currentYear = currentYear,
                          .shownYear = shownYear,
                          .reducedColor = reducedColor,
                          .workers = user->admin && workerStatisticsWanted()};
    if (shown == m_statisticsShown)
        return;
    m_statisticsShown = std::move(shown);

    m_cards->clear();
    // A tile without a figure says why instead of showing a bare dash.
    const QString manufacturer = document.mostCommonManufacturers.isEmpty()
                                     ? QStringLiteral("Noch keine Reparaturen")
                                     : document.mostCommonManufacturers.first().manufacturer;
    const QString error = document.mostCommonErrors.isEmpty() ? QStringLiteral("Noch keine Fehlerbilder")
                                                              : document.mostCommonErrors.first().name;
    const QString zip = document.mostCommonZips.isEmpty() ? QStringLiteral("Noch keine Postleitzahlen")
                                                          : document.mostCommonZips.first().plz;
    const struct {
        QString title;
        QColor color;
        IconKind icon;
        QString tooltip;
        QString name;
    } figures[] = {
        {manufacturer, QColor(0xff, 0x57, 0x22), IconKind::build,
         QStringLiteral("Die insgesamt meist\nreparierte Gerätemarke"), QStringLiteral("manufacturerCard")},
        {error, QColor(0xff, 0xc1, 0x07), IconKind::warning,
         QStringLiteral("Das insgesamt meist\nreparierte Fehlerbild"), QStringLiteral("errorCard")},
        {zip, QColor(0x67, 0x3a, 0xb7), IconKind::store,
         QStringLiteral("Die insgesamt am häufigsten\nvorkommende Postleitzahl"), QStringLiteral("zipCard")},
    };
    for (const auto &figure : figures) {
        auto *card = new StatisticsCard({.title = figure.title,
                                         .color = reducedColor ? reducedGrey : figure.color,
                                         .icon = figure.icon,
                                         .tooltip = figure.tooltip});
        card->setObjectName(figure.name);
        m_cards->addWidget(card);
    }

    const bool showWorkers = m_statisticsShown->workers;
    m_workerCards->clear();
    m_workers->setVisible(showWorkers && !document.userStats.isEmpty());
    if (showWorkers) {
        int position = 0;
        for (const UserStat &stat : document.userStats)
            m_workerCards->addWidget(new UserStatsCard(stat.user, ++position, stat.repairs, shownYear));
    }
    QPalette pickerPalette = m_yearPicker->palette();
    pickerPalette.setColor(QPalette::PlaceholderText, themeColors().muted);
    m_yearPicker->setPalette(pickerPalette);

    const QColor primary = themeColors().primary;
    QColor halfPrimary = primary;
    halfPrimary.setAlphaF(0.5f);
    const QList<MonthlyGraphData> customers{
        {QStringLiteral("Kunden"), asStats(document.monthlyCustomerCounts), primary}};
    const QList<MonthlyGraphData> jobs{
        {QStringLiteral("Neue Aufträge"), asStats(document.monthlyJobCounts), halfPrimary},
        {QStringLiteral("Durchgeführte Aufträge"), asStats(document.monthlyRealizedCounts), primary}};
    const auto largest = [](const QList<MonthlyGraphData> &series) {
        QList<QList<MonthlyStat>> values;
        for (const MonthlyGraphData &one : series)
            values << one.values;
        return MonthlyGraphScale::getLargestNumberFromSeries(values);
    };
    m_customerGraph->setSeries(customers, largest(customers));
    m_jobGraph->setSeries(jobs, largest(jobs));
}

void Dashboard::showYear(int currentYear, int shownYear)
{
    // Set on every change, also when the figures stay: a year picked whose figures could not be loaded
    // gives way to the year shown again.
    const QList<int> years = MonthlyGraphScale::yearsOffered(currentYear);
    m_yearPicker->blockSignals(true);
    QList<int> listed;
    for (int i = 0; i < m_yearPicker->count(); ++i)
        listed << m_yearPicker->itemData(i).toInt();
    if (listed != years) {
        m_yearPicker->clear();
        for (const int year : years)
            m_yearPicker->addItem(QString::number(year), year);
    }
    m_yearPicker->setCurrentIndex(int(years.indexOf(shownYear)));
    m_yearPicker->blockSignals(false);
}

void Dashboard::chooseYear(int index)
{
    const QVariant year = m_yearPicker->itemData(index);
    if (year.isValid())
        m_storeBloc.add(LoadStoreStatistics{.year = year.toInt()});
}

void Dashboard::onDashboardState()
{
    const DashboardState &state = m_dashboardBloc.state();
    if (state.status != DashboardStatus::error)
        return;
    generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten")),
                           QStringLiteral("Fehler"), true)
        ->show();
}

} // namespace dashboard
