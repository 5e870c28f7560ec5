/*
 * Puts the list page and the editor page together, each with its own holder, which the page then
 * owns as a child. Both holders work on one shared repository, which the list's callback passes on
 * to each editor it opens.
 */
#include "features/offers/screens/offers_route.h"

#include "components/page_stack.h"
#include "components/theme.h"
#include "features/offers/blocs/add_offer_bloc.h"
#include "features/offers/blocs/offer_bloc.h"
#include "features/offers/screens/add_offer_screen.h"
#include "features/offers/screens/offers_screen.h"
#include "offer_repository/api_offer_repository.h"

namespace offers {

QWidget *buildOfferEditor(std::shared_ptr<OfferRepository> repository, std::shared_ptr<DialogService> dialogs,
                          std::optional<Offer> offer)
{
    const ThemeColors &colors = themeColors();
    auto *bloc =
        new AddOfferBloc(colors.primary.rgba(), colors.secondary.rgba(), std::move(repository), std::move(offer));
    auto *screen = new AddOfferScreen(*bloc, std::move(dialogs));
    // The screen needs the holder in its constructor, so the holder is created first without a
    // parent and handed over here; from then on it is deleted with the screen.
    bloc->setParent(screen);
    QObject::connect(screen, &AddOfferScreen::leaveRequested, screen, [screen] {
        if (auto *stack = PageStack::of(screen))
            stack->pop(screen);
    });
    return screen;
}

OffersScreen *buildOffersPage(std::shared_ptr<ExpressApiRepository> api, std::shared_ptr<DialogService> dialogs)
{
    auto repository = std::make_shared<ApiOfferRepository>(std::move(api));
    auto *bloc = new OfferBloc(repository);
    auto *page = new OffersScreen(
        *bloc,
        [repository, dialogs](QWidget *from, std::optional<Offer> offer) -> QCoro::Task<void> {
            const std::function<QWidget *()> editor = [&] {
                // Moves `offer` out of the coroutine's parameter, so this factory is good for a
                // single call.
                return buildOfferEditor(repository, dialogs, std::move(offer));
            };
            co_await PageStack::pushFrom(from, editor);
        },
        dialogs);
    bloc->setParent(page);
    // Qt emits `destroyed` before it deletes the children, so the holder still exists here and can
    // stop its topic.
    QObject::connect(page, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    // The page is already connected, so it sees the states of this first load too.
    bloc->add(LoadOffers{});
    bloc->add(OfferSubscribe{});
    return page;
}

} // namespace offers
