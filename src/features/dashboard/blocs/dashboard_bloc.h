#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"

namespace dashboard {

enum class DashboardStatus { loading, loaded, error };

struct DashboardState {
    DashboardStatus status = DashboardStatus::loaded;
    std::optional<QString> message;

    // Keeps the old message when none is given.
    DashboardState copyWith(DashboardStatus nextStatus, std::optional<QString> nextMessage = std::nullopt) const
    {
        return {nextStatus, nextMessage ? nextMessage : message};
    }

    bool operator==(const DashboardState &) const = default;
};

struct LoadStatisticsData {};

// The dashboard's own holder. The figures come from the shop state, which loads the statistics; this
// holder only carries a status whose error raises the page's error notice.
class DashboardBloc : public Bloc<DashboardState> {
    Q_OBJECT

public:
    explicit DashboardBloc(QObject *parent = nullptr);

    void add(const LoadStatisticsData &event);

private:
    QCoro::Task<void> onLoadStatisticsData();
};

} // namespace dashboard
