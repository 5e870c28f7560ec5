// Renders the television display offscreen into PNG files:
//   television_gallery [folder]   (default /tmp/morvantis-grabs)
#include "features/television/blocs/television_bloc.h"
#include "features/television/screens/television_screen.h"
#include "support/fakes/fake_job_repository.h"
#include "support/fakes/scripted_offer_repository.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace television;

using namespace std::chrono_literals;

namespace {

Offer galleryOffer(QString l1, QString l2, QString l3, quint32 c1, quint32 c2, quint32 text)
{
    OfferData data;
    data.line1 = l1;
    data.line2 = l2;
    data.line3 = l3;
    data.color1 = c1;
    data.color2 = c2;
    data.textColor = text;
    data.enabled = true;
    return Offer(data);
}

void renderTelevision(bool withOffers, bool celebrating, const QString &name)
{
    auto jobs = std::make_shared<FakeJobRepository>();
    auto offers = std::make_shared<ScriptedOfferRepository>();
    if (withOffers)
        offers->offers = {galleryOffer(QStringLiteral("Nur diese Woche"), QStringLiteral("Displaytausch -20 %"),
                                       QStringLiteral("für alle Smartphones"), 0xff1565c0, 0xff8e24aa, 0xffffffff)};
    Shop shop;
    ShopDetails details;
    details.jobOffset = 1200;
    shop.shopDetails = details;
    for (int i = 0; i < 34; ++i) {
        Job job;
        job.jobNumber = QString::number(i);
        jobs->jobs.insert(job.jobNumber, job);
    }
    TelevisionBloc bloc(jobs, offers, shop);
    TelevisionScreen screen(bloc, {.celebration = 3000ms});
    screen.resize(1280, 720);
    bloc.add(TelevisionLoadOffers{});
    bloc.add(TelevisionLoadCount{});
    bloc.add(TelevisionSubscribeJobs{});
    screen.show();
    // The counter rolls up to the count first.
    (void)settledPicture(&screen);
    if (celebrating) {
        Job job;
        job.jobNumber = QStringLiteral("neu");
        jobs->publish(job, QStringLiteral("create"));
        // In the middle of the celebration.
        QTest::qWait(1600);
        gallery::save(&screen, name, 0);
        return;
    }
    gallery::save(&screen, name);
}

} // namespace

namespace {

int televisionGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        renderTelevision(true, false, QStringLiteral("television-offer"));
        renderTelevision(true, true, QStringLiteral("television-celebration"));
        renderTelevision(false, false, QStringLiteral("television-empty"));
    });
}

} // namespace

MORVANTIS_GALLERY(television, televisionGallery)
