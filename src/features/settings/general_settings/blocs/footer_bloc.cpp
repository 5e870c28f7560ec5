/*
 * Edits a shop's notices, stores them, and fetches the devices or repair errors a notice is bound
 * to. Row edits copy the list in the state, alter the copy and put it back through change(),
 * leaving the shop snapshot alone. Storing hands the record carried by an event to save(). The
 * rules dialog runs on the state's index and data: LoadNoticeData fills them, DialogClosed resets
 * them, and ChangeRules edits one notice and stores the list at once.
 */
#include "features/settings/general_settings/blocs/footer_bloc.h"

#include "core/bloc/state_with_status.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"
#include "features/settings/general_settings/blocs/settings_rows.h"

namespace settings {

QString noticeRuleText(const ShopNotice &notice)
{
    // Without groups errorBased has no effect on the text.
    if (notice.groups().isEmpty())
        return QStringLiteral("Wird immer angezeigt");
    return QStringLiteral("Wird angezeigt für ") + QString::number(notice.groups().size()) + u' ' +
           (notice.errorBased() ? QStringLiteral("Fehler") : QStringLiteral("Gerät/e"));
}

// `shop` is copied into the state, not moved, because shop.notices is read in the same argument
// list.
FooterBloc::FooterBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ErrorRepository> errors,
                       std::shared_ptr<ShopRepository> shops, Shop shop, QObject *parent)
    : ShopSettingsBloc<FooterState>(
          QStringLiteral("FooterBloc"),
          FooterState(shop, {.storeNotices = shop.notices, .index = std::nullopt, .data = std::nullopt}),
          std::move(shops), {}, parent)
    , m_devices(std::move(devices))
    , m_errors(std::move(errors))
{
}

void FooterBloc::add(const FooterEvent::AddElement &)
{
    QList<ShopNotice> notices = state().storeNotices;
    notices.append(ShopNotice(QString(), state().shop.shopNumber, QStringList(), QString(), false));
    change(&FooterFields::storeNotices, std::move(notices));
}

void FooterBloc::add(const FooterEvent::ChangeMessage &event)
{
    QList<ShopNotice> notices = state().storeNotices;
    // An index outside the list leaves the state as it is, with nothing emitted.
    if (event.index < 0 || event.index >= notices.size())
        return;
    notices[event.index] = notices[event.index].copyWith({.message = event.text});
    change(&FooterFields::storeNotices, std::move(notices));
}

void FooterBloc::add(const FooterEvent::RemoveElement &event)
{
    if (std::optional<QList<ShopNotice>> notices = withoutRow(state().storeNotices, event.index))
        change(&FooterFields::storeNotices, std::move(*notices));
}

void FooterBloc::add(const FooterEvent::EditFooter &event)
{
    save(event.shop, QStringLiteral("EditFooter"));
}

void FooterBloc::add(const FooterEvent::LoadNoticeData &event)
{
    // onLoadNoticeData reads the row with at(), which needs a valid index.
    if (event.index < 0 || event.index >= state().storeNotices.size())
        return;
    run(onLoadNoticeData(event.index), QStringLiteral("LoadNoticeData"));
}

QCoro::Task<void> FooterBloc::onLoadNoticeData(int index)
{
    // Emptying the targets first keeps those of an earlier notice from showing under this index.
    showNoticeTargets(FooterStatus::loading, NoticeTargets{}, index);
    // A copy, since the list in the state can change while the fetches are awaited.
    const ShopNotice notice = state().storeNotices.at(index);
    try {
        NoticeTargets targets;
        // Started together, awaited together; the result keeps the order of the targets.
        if (notice.errorBased()) {
            std::vector<QCoro::Task<Error>> fetches;
            for (const QString &id : notice.groups())
                fetches.push_back(m_errors->getErrorById(id));
            for (QCoro::Task<Error> &fetch : fetches)
                targets.errors.append(co_await guard(std::move(fetch)));
        } else {
            std::vector<QCoro::Task<Device>> fetches;
            for (const QString &id : notice.groups())
                fetches.push_back(m_devices->getDeviceById(id));
            for (QCoro::Task<Device> &fetch : fetches)
                targets.devices.append(co_await guard(std::move(fetch)));
        }
        // Reached only when each fetch succeeded; one failure goes to the catch and drops the
        // partial targets.
        showNoticeTargets(FooterStatus::showDialog, std::move(targets), index);
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitState(stateWithStatus(state(), FooterStatus::error, text));
    }
}

void FooterBloc::add(const FooterEvent::ChangeRules &event)
{
    // EditFooter is ignored during a save, so going on here would show rules that were not sent.
    if (isSaving())
        return;
    QList<ShopNotice> notices = state().storeNotices;
    if (event.index < 0 || event.index >= notices.size())
        return;
    notices[event.index] = notices[event.index].copyWith({.errorBased = event.errorBased, .groups = event.groups});
    change(&FooterFields::storeNotices, notices, FooterStatus::loading);
    // The edited list replaces the notices of event.shop, so added rows and typed messages not
    // stored yet are saved along with the rules.
    add(FooterEvent::EditFooter{event.shop.copyWith({.notices = notices})});
}

// Status, targets and index change in one emission, so a listener does not see targets with the
// wrong index.
void FooterBloc::showNoticeTargets(FooterStatus status, NoticeTargets targets, std::optional<int> index)
{
    FooterState next = withStatus(status);
    next.data = std::move(targets);
    next.index = index;
    emitState(std::move(next));
}

void FooterBloc::add(const FooterEvent::DialogClosed &)
{
    showNoticeTargets(FooterStatus::loaded, NoticeTargets{}, std::nullopt);
}

} // namespace settings
