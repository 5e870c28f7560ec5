#pragma once

#include <memory>
#include <optional>

#include "navigation/session_holders.h"
#include "offer_repository/models/offer.h"

class OfferRepository;
class QWidget;

namespace offers {

class OffersScreen;

// The editor page for `offer` (none: a new one) on the list's repository, starting with the theme's
// colours; it pops itself when left or once its offer was deleted.
QWidget *buildOfferEditor(std::shared_ptr<OfferRepository> repository, std::shared_ptr<DialogService> dialogs,
                          std::optional<Offer> offer);

// The offers page with a new holder that loads the first page and follows the topic "offers".
OffersScreen *buildOffersPage(std::shared_ptr<ExpressApiRepository> api, std::shared_ptr<DialogService> dialogs);

} // namespace offers
