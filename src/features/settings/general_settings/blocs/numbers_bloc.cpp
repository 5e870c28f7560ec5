#include "features/settings/general_settings/blocs/numbers_bloc.h"

#include <stdexcept>

#include <QCoro/QCoroTimer>
#include <QTimer>

#include "core/bloc/replace_if_given.h"
#include "shop_repository/shop_repository.h"

namespace settings {

NumbersState NumbersState::copyWith(NumbersStatus nextStatus, const Changes &changes) const
{
    NumbersState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.customerNumber, changes.customerNumber);
    replaceIfGiven(next.vendorNumber, changes.vendorNumber);
    replaceIfGiven(next.jobNumber, changes.jobNumber);
    replaceIfGiven(next.invoiceNumber, changes.invoiceNumber);
    replaceIfGiven(next.boughtDeviceNumber, changes.boughtDeviceNumber);
    replaceIfGiven(next.message, changes.message);
    return next;
}

NumbersBloc::NumbersBloc(std::shared_ptr<ShopRepository> repository, QObject *parent)
    : Bloc<NumbersState>(QStringLiteral("NumbersBloc"), NumbersState{}, parent)
    , m_repository(std::move(repository))
{
}

void NumbersBloc::add(const NumbersEvent::LoadNumbers &)
{
    run(onLoad(), QStringLiteral("LoadNumbers"));
}

QCoro::Task<void> NumbersBloc::onLoad()
{
    emitState(state().copyWith(NumbersStatus::loading));
    try {
        const Shop shop = co_await guard(m_repository->getCurrentStore());
        if (!shop.numberCircles)
            throw std::runtime_error(numberCirclesNotFound.toStdString());
        const NumberCircles &circles = *shop.numberCircles;
        m_loadFailed = false;
        emitState(state().copyWith(NumbersStatus::initial, {.customerNumber = circles.customerNumber,
                                                            .vendorNumber = circles.supplierNumber,
                                                            .jobNumber = circles.jobNumber,
                                                            .invoiceNumber = circles.invoiceNumber,
                                                            .boughtDeviceNumber = circles.boughtDeviceNumber}));
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        // A shop without number circles gets them from its first save; any other failure leaves the
        // backend's numbers unknown.
        m_loadFailed = text != numberCirclesNotFound;
        emitState(state().copyWith(NumbersStatus::error, {.message = text}));
    }
}

void NumbersBloc::add(const NumbersEvent::EditNumbers &event)
{
    if (m_saves.isRunning())
        return;
    if (m_loadFailed) {
        emitState(state().copyWith(
            NumbersStatus::error,
            {.message = QStringLiteral("Die Nummernkreise konnten nicht geladen werden; bitte die Seite neu öffnen")}));
        return;
    }
    for (const qint64 number :
         {event.customerNumber, event.vendorNumber, event.jobNumber, event.invoiceNumber, event.boughtDeviceNumber}) {
        if (number < 0 || number > largestCircleNumber) {
            emitState(state().copyWith(NumbersStatus::error,
                                       {.message = QStringLiteral("Eine Nummer darf höchstens ") +
                                                   QString::number(largestCircleNumber) + QStringLiteral(" sein")}));
            return;
        }
    }
    run(onSave(event), QStringLiteral("EditNumbers"));
}

QCoro::Task<void> NumbersBloc::onSave(NumbersEvent::EditNumbers event)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(NumbersStatus::loading, {.customerNumber = event.customerNumber,
                                                        .vendorNumber = event.vendorNumber,
                                                        .jobNumber = event.jobNumber,
                                                        .invoiceNumber = event.invoiceNumber,
                                                        .boughtDeviceNumber = event.boughtDeviceNumber}));
    try {
        Shop shop = co_await guard(m_repository->getCurrentStore());
        NumberCircles circles;
        circles.shopNumber = shop.shopNumber;
        circles.customerNumber = int(event.customerNumber);
        circles.supplierNumber = int(event.vendorNumber);
        circles.jobNumber = int(event.jobNumber);
        circles.invoiceNumber = int(event.invoiceNumber);
        circles.boughtDeviceNumber = int(event.boughtDeviceNumber);
        shop.numberCircles = circles;
        co_await guard(m_repository->updateShopData(shop, true));
        saving.finish();
        emitState(state().copyWith(NumbersStatus::initial));
        co_await guard(QCoro::sleepFor(std::chrono::milliseconds(1)));
        emitState(state().copyWith(NumbersStatus::saved));
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(NumbersStatus::error, {.message = text}));
    }
}

NumbersState NumbersState::copyWith(NumbersStatus nextStatus) const
{
    return copyWith(nextStatus, Changes{});
}

} // namespace settings
