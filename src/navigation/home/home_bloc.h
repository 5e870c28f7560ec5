#pragma once

#include <memory>

#include "core/bloc/bloc_base.h"
#include "navigation/home/home_event.h"
#include "navigation/home/home_lookups.h"
#include "navigation/home/home_state.h"

namespace home {

// The state holder of the home screen: the page shown, the record a page is to open, the busy
// overlay and the what's-new overlay. One lives per signed-in home screen.
class HomeBloc : public Bloc<HomeState> {
    Q_OBJECT

public:
    HomeBloc(std::shared_ptr<HomeLookups> lookups, std::shared_ptr<VersionMemory> versionMemory,
             QObject *parent = nullptr);

    void add(const HomeLoadVersionComparison &event);
    void add(const HomeChangeMenu &event);
    void add(const ResetIds &event);
    void add(const OpenedTarget &event);
    void add(const HomeShowOverlay &event);
    void add(const HomeRemoveOverlay &event);
    void add(const HomeOpenJob &event);

private:
    QCoro::Task<void> onLoadVersionComparison(HomeLoadVersionComparison event);
    QCoro::Task<void> onChangeMenu(HomeChangeMenu event);
    QCoro::Task<void> onResetIds();
    QCoro::Task<void> onOpenedTarget();
    QCoro::Task<void> onShowOverlay(HomeShowOverlay event);
    QCoro::Task<void> onRemoveOverlay();
    QCoro::Task<void> onOpenJob(HomeOpenJob event);

    std::shared_ptr<HomeLookups> m_lookups;
    std::shared_ptr<VersionMemory> m_versionMemory;
};

} // namespace home
