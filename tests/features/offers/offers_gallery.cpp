// Renders the offers page and the offer editor offscreen into PNG files:
//   offers_gallery [folder]   (default /tmp/morvantis-grabs)
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "features/offers/blocs/add_offer_bloc.h"
#include "features/offers/blocs/offer_bloc.h"
#include "features/offers/screens/add_offer_screen.h"
#include "features/offers/screens/offers_screen.h"
#include "support/fakes/scripted_offer_repository.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace offers;

namespace {

QCoro::Task<QByteArray> galleryDownload(QString)
{
    co_return gallery::offerPicture("PNG");
}

Offer galleryOffer(int id, QString l1, QString l2, QString l3, quint32 c1, quint32 c2, bool enabled,
                   bool picture = false)
{
    OfferData data;
    data.offerId = QString::number(id);
    data.line1 = l1;
    data.line2 = l2;
    data.line3 = l3;
    data.color1 = c1;
    data.color2 = c2;
    data.textColor = 0xffffffff;
    data.enabled = enabled;
    if (picture) {
        data.backgroundImage = QStringLiteral("werkstatt.png");
        data.backgroundImageUrl = QStringLiteral("https://files.example/werkstatt.png");
    }
    return Offer(data);
}

QList<Offer> galleryOffers()
{
    return {galleryOffer(1, QStringLiteral("Nur diese Woche"), QStringLiteral("Displaytausch -20 %"),
                         QStringLiteral("für alle Smartphones"), 0xff1565c0, 0xff8e24aa, true),
            galleryOffer(2, QStringLiteral("Akku schwach?"), QStringLiteral("Neuer Akku ab 49 €"),
                         QStringLiteral("Termin an der Kasse"), 0xff2e7d32, 0xfff9a825, false),
            galleryOffer(3, QStringLiteral("Gebrauchtgeräte"), QStringLiteral("Geprüft mit Garantie"), {}, 0, 0, true,
                         true),
            galleryOffer(4, QStringLiteral("Schutzfolie"), QStringLiteral("gratis"),
                         QStringLiteral("zu jeder Reparatur"), 0xffc62828, 0xffff8f00, true)};
}

void offersPage()
{
    auto repository = std::make_shared<ScriptedOfferRepository>();
    repository->offers = galleryOffers();
    OfferBloc bloc(repository);
    const BinaryDownloader download = [](QString url) {
        return galleryDownload(url);
    };
    OffersScreen screen(
        bloc, [](QWidget *, std::optional<Offer>) -> QCoro::Task<void> { co_return; },
        std::make_shared<ScriptedDialogService>(), download);
    screen.setAutoFillBackground(true);
    screen.resize(1100, 760);
    bloc.add(LoadOffers{});
    gallery::save(&screen, QStringLiteral("offers-page"));
}

void editor(std::optional<Offer> offer, int width, const QString &name)
{
    auto repository = std::make_shared<ScriptedOfferRepository>();
    AddOfferBloc bloc(themeColors().primary.rgba(), themeColors().secondary.rgba(), repository, offer);
    const BinaryDownloader download = [](QString url) {
        return galleryDownload(url);
    };
    AddOfferScreen screen(bloc, std::make_shared<ScriptedDialogService>(), download);
    screen.resize(width, 900);
    if (!offer)
        bloc.add(offer_editor::ChangeData{.line1 = QStringLiteral("Sommer-Aktion"),
                                          .line2 = QStringLiteral("Reinigung 19 €"),
                                          .line3 = QStringLiteral("bis Ende August")});
    gallery::save(&screen, name);
}

} // namespace

namespace {

int offersGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        offersPage();
        editor(std::nullopt, 1000, QStringLiteral("offer-editor-new"));
        editor(galleryOffers().at(2), 1400, QStringLiteral("offer-editor-picture-wide"));
        editor(galleryOffers().at(1), 1000, QStringLiteral("offer-editor-disabled"));
    });
}

} // namespace

MORVANTIS_GALLERY(offers, offersGallery)
