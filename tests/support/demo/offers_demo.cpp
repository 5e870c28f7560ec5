// Offers for the offers page, the signature station and the television: enabled and disabled ones,
// on gradients and on a picture, one hiding the television's job counter.

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json offersDemoOffer(const char *id, const char *l1, const char *l2, const char *l3, const char *c1, const char *c2,
                     const char *text, bool enabled, bool hideCount = false, const char *picture = nullptr)
{
    return {{"offer_id", id},
            {"line_1", l1},
            {"line_2", l2},
            {"line_3", l3},
            {"color_1", c1},
            {"color_2", c2},
            {"text_color", text},
            {"disable_job_count", hideCount},
            {"enabled", enabled},
            {"background_image", picture ? Json(picture) : Json(nullptr)},
            {"background_image_url", nullptr}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(offers, [](TestBackend &backend, const DemoSignIn &) {
    Json withPicture = offersDemoOffer("demo-offer-3", "Gebrauchtgeräte", "Geprüft mit Garantie", "", "#ff000000",
                                       "#ff000000", "#ffffffff", true, false, "demo-werkstatt.bmp");
    withPicture["background_image_url"] =
        QString(backend.baseUrl() + QStringLiteral("/offer-pictures/demo-werkstatt.bmp")).toStdString();
    backend.seedMany(QStringLiteral("offers"),
                     {offersDemoOffer("demo-offer-1", "Nur diese Woche", "Displaytausch -20 %", "für alle Smartphones",
                                      "#ff1565c0", "#ff8e24aa", "#ffffffff", true),
                      offersDemoOffer("demo-offer-2", "Akku schwach?", "Neuer Akku ab 49 €", "Termin an der Kasse",
                                      "#ff2e7d32", "#fff9a825", "#ffffffff", false),
                      withPicture,
                      offersDemoOffer("demo-offer-4", "Schutzfolie", "gratis", "zu jeder Reparatur", "#ffc62828",
                                      "#ffff8f00", "#ff212121", true, true)});
})
