#include "features/dashboard/blocs/dashboard_bloc.h"

namespace dashboard {

DashboardBloc::DashboardBloc(QObject *parent)
    : Bloc<DashboardState>(QStringLiteral("DashboardBloc"), DashboardState{}, parent)
{
}

void DashboardBloc::add(const LoadStatisticsData &)
{
    run(onLoadStatisticsData(), QStringLiteral("LoadStatisticsData"));
}

QCoro::Task<void> DashboardBloc::onLoadStatisticsData()
{
    try {
        emitState(state().copyWith(DashboardStatus::loading));
        emitState(state().copyWith(DashboardStatus::loaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Statistik Infos im Dashboard "), error);
        emitState(state().copyWith(DashboardStatus::error,
                                   QStringLiteral("Fehler beim Laden der Statistiken (") + text + u')'));
    }
    co_return;
}

} // namespace dashboard
