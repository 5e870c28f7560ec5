#include "navigation/home/home_bloc.h"

#include "core/logging/developer_log.h"
#include "core/utils/program_version.h"
#include "version_history/version_notes_browser.h"

namespace home {

namespace {

// The page's own id: the event's when it carries a non-empty one, else the one still pending.
std::optional<QString> idForPage(bool isItsPage, const std::optional<QString> &given,
                                 const std::optional<QString> &current)
{
    if (!isItsPage)
        return std::nullopt;
    if (given && !given->isEmpty())
        return given;
    return current;
}

} // namespace

HomeBloc::HomeBloc(std::shared_ptr<HomeLookups> lookups, std::shared_ptr<VersionMemory> versionMemory, QObject *parent)
    : Bloc(QStringLiteral("HomeBloc"), HomeState{}, parent)
    , m_lookups(std::move(lookups))
    , m_versionMemory(std::move(versionMemory))
{
}

void HomeBloc::add(const HomeLoadVersionComparison &event)
{
    run(onLoadVersionComparison(event), QStringLiteral("HomeLoadVersionComparison"));
}

void HomeBloc::add(const HomeChangeMenu &event)
{
    run(onChangeMenu(event), QStringLiteral("HomeChangeMenu"));
}

void HomeBloc::add(const ResetIds &)
{
    run(onResetIds(), QStringLiteral("ResetIds"));
}

void HomeBloc::add(const OpenedTarget &)
{
    run(onOpenedTarget(), QStringLiteral("OpenedTarget"));
}

void HomeBloc::add(const HomeShowOverlay &event)
{
    run(onShowOverlay(event), QStringLiteral("HomeShowOverlay"));
}

void HomeBloc::add(const HomeRemoveOverlay &)
{
    run(onRemoveOverlay(), QStringLiteral("HomeRemoveOverlay"));
}

void HomeBloc::add(const HomeOpenJob &event)
{
    run(onOpenJob(event), QStringLiteral("HomeOpenJob"));
}

QCoro::Task<void> HomeBloc::onLoadVersionComparison(HomeLoadVersionComparison event)
{
    const QString remembered = co_await guard(m_versionMemory->lastVersionNumber());
    if (!shouldShowWhatsNew(remembered))
        co_return;
    // Remembered before it is shown: the notes appear once per workstation and version, whether or not
    // anybody reads them.
    co_await guard(m_versionMemory->rememberVersionNumber(programVersion()));
    add(HomeShowOverlay{VersionOverlayData{event.reducedColor}});
}

QCoro::Task<void> HomeBloc::onChangeMenu(HomeChangeMenu event)
{
    const HomeState &current = state();
    const HomeStatus page = event.status;
    const bool calendar = page == HomeStatus::calendar;
    emitState(current.copyWith({
        .status = page,
        .settings = isSettingsPage(page),
        .jobId = idForPage(page == HomeStatus::jobs, event.jobId, current.jobId),
        .individualPartId = idForPage(page == HomeStatus::inventory, event.individualPartId, current.individualPartId),
        .invoiceId = idForPage(page == HomeStatus::invoices, event.invoiceId, current.invoiceId),
        .maintenanceId = idForPage(page == HomeStatus::maintenance, event.maintenanceId, current.maintenanceId),
        .calendarNavigationDate = calendar ? event.calendarNavigationDate : std::nullopt,
        .calendarHighlightEventId = calendar ? event.calendarHighlightEventId : std::nullopt,
    }));
    co_return;
}

QCoro::Task<void> HomeBloc::onResetIds()
{
    qCDebug(developerLog).noquote() << "resetting ids at HomeBloc";
    emitState(state().copyWith({
        .jobId = cleared,
        .individualPartId = cleared,
        .invoiceId = cleared,
        .maintenanceId = cleared,
        .deliveryNoteNumber = cleared,
    }));
    co_return;
}

QCoro::Task<void> HomeBloc::onOpenedTarget()
{
    emitState(state().copyWith({
        .jobId = cleared,
        .individualPartId = cleared,
        .deliveryNoteNumber = cleared,
    }));
    co_return;
}

QCoro::Task<void> HomeBloc::onShowOverlay(HomeShowOverlay event)
{
    emitState(state().copyWith({.overlay = event.overlay}));
    co_return;
}

QCoro::Task<void> HomeBloc::onRemoveOverlay()
{
    emitState(state().copyWith({.overlay = cleared}));
    co_return;
}

QCoro::Task<void> HomeBloc::onOpenJob(HomeOpenJob event)
{
    const QString code = event.scannedCode;
    if (code.isEmpty())
        co_return;
    emitState(state().copyWith({.loading = true}));

    // Prefixes are matched exactly as printed on our labels: "JB-1234" is somebody else's code and is
    // tried as a return card.
    struct LabelPrefix {
        QStringView prefix;
        HomeStatus status;
        std::optional<QString> HomeChangeMenu::*id;
    };
    static constexpr LabelPrefix labelPrefixes[] = {
        {u"jb-", HomeStatus::jobs, &HomeChangeMenu::jobId},
        {u"pt-", HomeStatus::inventory, &HomeChangeMenu::individualPartId},
        {u"iv-", HomeStatus::invoices, &HomeChangeMenu::invoiceId},
        {u"wt-", HomeStatus::maintenance, &HomeChangeMenu::maintenanceId},
    };
    const QString prefix = code.left(3);
    for (const LabelPrefix &label : labelPrefixes) {
        if (prefix == label.prefix) {
            HomeChangeMenu change{.status = label.status};
            change.*label.id = code.mid(3);
            add(change);
            co_return;
        }
    }

    try {
        const std::optional<QString> jobNumber = co_await guard(m_lookups->jobNumberByReturnCard(code));
        if (!jobNumber) {
            emitState(state().copyWith({}));
            co_return;
        }
        qCDebug(developerLog).noquote() << "routing to job and setting new ID";
        add(HomeChangeMenu{.status = HomeStatus::jobs, .jobId = *jobNumber});
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden eines Kunden durch Code "), error);
        emitState(state().copyWith({}));
    }
}

} // namespace home
