// Renders the offer tiles, the full-screen offer and the e-mail block offscreen into PNG files:
//   offer_gallery [folder]   (default /tmp/morvantis-grabs)
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "components/theme.h"
#include "offer_components/email_template_component.h"
#include "offer_components/offer_card.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

namespace {

Offer offer(QString l1, QString l2, QString l3, quint32 c1, quint32 c2, bool enabled = true,
            std::optional<QString> url = std::nullopt)
{
    OfferData data;
    data.line1 = l1;
    data.line2 = l2;
    data.line3 = l3;
    data.color1 = c1;
    data.color2 = c2;
    data.textColor = 0xffffffff;
    data.enabled = enabled;
    data.backgroundImageUrl = url;
    return Offer(data);
}

QCoro::Task<QByteArray> pictureDownload(QString)
{
    co_return gallery::offerPicture("JPG");
}

void tiles()
{
    QWidget page;
    page.setAutoFillBackground(true);
    page.resize(1000, 620);
    auto *grid = new QGridLayout(&page);
    grid->setSpacing(16);
    const BinaryDownloader download = [](QString url) {
        return pictureDownload(url);
    };
    grid->addWidget(new OfferCard(offer(u"Nur diese Woche"_qs, u"Displaytausch -20 %"_qs, u"für alle iPhone-Modelle"_qs,
                                        0xff1565c0, 0xff8e24aa),
                                  2),
                    0, 0);
    grid->addWidget(new OfferCard(offer(u"Akku schwach?"_qs, u"Neuer Akku ab 49 €"_qs, u"Termin an der Kasse"_qs,
                                        0xff2e7d32, 0xfff9a825, false),
                                  2),
                    0, 1);
    grid->addWidget(new OfferCard(offer(u"Gebrauchtgeräte"_qs, u"Geprüft mit Garantie"_qs, {}, 0, 0, true,
                                        u"https://files.example/bg.jpg"_qs),
                                  2, std::nullopt, download),
                    1, 0);
    grid->addWidget(
        new OfferCard(offer({}, {}, {}, 0, 0, true, u"https://files.example/bg.jpg"_qs), 2, std::nullopt, download), 1,
        1);
    gallery::save(&page, QStringLiteral("offer-tiles"));
}

void television()
{
    // The display draws the gradient; the offer lies on it.
    class Display : public QWidget {
    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            QLinearGradient gradient(rect().bottomLeft(), rect().topRight());
            gradient.setColorAt(0, QColor(0x1565c0));
            gradient.setColorAt(1, QColor(0x8e24aa));
            painter.fillRect(rect(), gradient);
        }
    };
    Display display;
    display.resize(1280, 720);
    auto *layout = new QVBoxLayout(&display);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new FullScreenOfferCard(offer(u"Nur diese Woche: Schutzglas gratis bei jedem Displaytausch"_qs,
                                      u"Displaytausch -20 %"_qs, u"für alle iPhone-Modelle"_qs, 0, 0, false)));
    gallery::save(&display, QStringLiteral("offer-television"));
}

class Echo : public CustomEmailSwitch {
public:
    EmailTemplateComponent *component = nullptr;
    qint64 mask = 0;
    void setCustomEmailEnable(bool enabled, EmailCategory category) override
    {
        const qint64 bit = qint64(1) << emailCategoryIndex(category);
        mask = enabled ? (mask | bit) : (mask & ~bit);
        component->setCustomEmailEnable(mask);
    }
};

void emailBlocks()
{
    QWidget page;
    page.setAutoFillBackground(true);
    page.resize(760, 900);
    auto *layout = new QVBoxLayout(&page);
    auto echo = std::make_shared<Echo>();
    auto *job = new EmailTemplateComponent(
        {.title = u"Aufträge"_qs,
         .label = u"Auftrags"_qs,
         .category = EmailCategory::job,
         .placeholders =
             u"{auftragsnummer}, {anrede}, {vorname}, {nachname}, {imei}, {gerät}, {referenz}, {kalender}"_qs,
         .extendedPlaceholders = u"{signatur}, {frontend}, {logoSrc}"_qs,
         .withPlainText = true},
        echo);
    job->setTexts(u"Ihr Auftrag {auftragsnummer}"_qs, u"<p>{anrede} {nachname},</p>"_qs,
                  u"Ihr Gerät {gerät} ist fertig und kann abgeholt werden."_qs);
    auto *invoice =
        new EmailTemplateComponent({.title = u"Rechnungen"_qs,
                                    .label = u"Rechnungs"_qs,
                                    .category = EmailCategory::invoice,
                                    .placeholders = u"{rechnungsnummer}, {anrede}, {vorname}, {nachname}"_qs,
                                    .extendedPlaceholders = u"{signatur}, {logoSrc}"_qs,
                                    .withPlainText = false},
                                   std::make_shared<Echo>());
    invoice->setCustomEmailEnable(qint64(1) << emailCategoryIndex(EmailCategory::invoice));
    echo->component = job;
    layout->addWidget(job);
    layout->addWidget(invoice);
    layout->addStretch();
    gallery::save(&page, QStringLiteral("email-template"));
}

} // namespace

namespace {

int offerGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        tiles();
        television();
        emailBlocks();
    });
}

} // namespace

MORVANTIS_GALLERY(offer, offerGallery)
