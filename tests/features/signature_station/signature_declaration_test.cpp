// What the customer signs for, by request type, with the shop's label and notices.

#include <QTest>

using namespace signature_station;

using namespace Qt::StringLiterals;

#include "features/signature_station/blocs/signature_declaration.h"
#include "support/test_main.h"

namespace {

JobToSign declarationRequest(SignatureType type)
{
    JobToSignData data;
    data.jobToSignId = QStringLiteral("r1");
    data.requestType = type;
    Customer customer;
    customer.firstName = QStringLiteral("Lea");
    customer.lastName = QStringLiteral("Sommer");
    data.customer = customer;
    Device device;
    device.model = QStringLiteral("iPhone 15");
    data.device = device;
    data.serialNumber = QStringLiteral("356938035643809");
    Error display;
    display.name = QStringLiteral("Displaybruch");
    data.errors = {display};
    return JobToSign(data);
}

ShopNotice declarationNotice(const QString &text)
{
    return ShopNotice(QStringLiteral("n1"), 7, {}, text, false);
}

} // namespace

class SignatureDeclarationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bulletsFollowTheRequest_data()
    {
        QTest::addColumn<JobToSign>("request");
        QTest::addColumn<bool>("imeiLabel");
        QTest::addColumn<QStringList>("lines");

        const JobToSign handover = declarationRequest(SignatureType::jobCreated);
        QTest::newRow("handover without accessories and cost: two bullets")
            << handover << false
            << QStringList{QString(),
                           u"- Übergabe des Gerätes (iPhone 15) mit der Seriennummer: 356938035643809 zur Reparatur "
                           u"des Fehlers: \"Displaybruch\""_s,
                           QString(), u"- Verarbeitung Ihrer persönlichen Daten nach DSGVO"_s};

        JobToSign full = handover;
        Error battery;
        battery.name = u"Akku"_s;
        full.errors << battery;
        full.additions = u"Hülle"_s;
        full.repairCost = 0.0;
        QTest::newRow("two faults, accessories, a release of 0")
            << full << true
            << QStringList{
                   QString(),
                   u"- Übergabe des Gerätes (iPhone 15) mit der IMEI Nummer / Seriennummer: 356938035643809 zur "
                   u"Reparatur der Fehler: \"Displaybruch\", \"Akku\""_s,
                   QString(),
                   u"- Für den Zeitraum der Reparatur in der Werkstatt verbleibendes Zubehör: \"Hülle\""_s,
                   QString(),
                   u"- Freigabe der Reparatur bis zu einem Betrag von: 0,00 €"_s,
                   QString(),
                   u"- Verarbeitung Ihrer persönlichen Daten nach DSGVO"_s};

        JobToSign emptyAccessories = handover;
        emptyAccessories.additions = QString();
        emptyAccessories.repairCost = 80.0;
        QTest::newRow("empty accessories give no line, 80 gives 80,00 €")
            << emptyAccessories << false
            << QStringList{QString(),
                           u"- Übergabe des Gerätes (iPhone 15) mit der Seriennummer: 356938035643809 zur Reparatur "
                           u"des Fehlers: \"Displaybruch\""_s,
                           QString(),
                           u"- Freigabe der Reparatur bis zu einem Betrag von: 80,00 €"_s,
                           QString(),
                           u"- Verarbeitung Ihrer persönlichen Daten nach DSGVO"_s};

        JobToSign handBack = declarationRequest(SignatureType::jobArchived);
        handBack.additions = u"Ladekabel"_s;
        QTest::newRow("hand-back: no data-protection bullet")
            << handBack << false
            << QStringList{u"- Rückerhalt des Gerätes mit der Seriennummer: 356938035643809"_s, QString(),
                           u"- Für den Rückerhalt des Zubehörs: \"Ladekabel\""_s};

        JobToSign purchase = declarationRequest(SignatureType::boughtDevice);
        purchase.device.reset();
        purchase.serialNumber.reset();
        BoughtDevice bought;
        bought.purchasePrice = 120.5;
        bought.otherDefects = u"Kratzer"_s;
        purchase.boughtDevice = bought;
        QTest::newRow("purchase without device and serial")
            << purchase << false
            << QStringList{
                   QString(),
                   u"- Ankauf des Gerätes (-) mit der Seriennummer: -"_s,
                   u"- Sie (Lea Sommer) sind der Eigentümer des Gerätes und sind berechtigt, dieses zu verkaufen."_s,
                   QString(),
                   u"- Auszahlungsbetrag: 120,50 €"_s,
                   QString(),
                   u"- Zustand / besondere Merkmale: \"Kratzer\""_s,
                   QString(),
                   u"- Verarbeitung Ihrer persönlichen Daten nach DSGVO"_s};

        QTest::newRow("a code request is never signed")
            << declarationRequest(SignatureType::codeRequest) << false << QStringList{};
    }

    void bulletsFollowTheRequest()
    {
        QFETCH(JobToSign, request);
        QFETCH(bool, imeiLabel);
        QFETCH(QStringList, lines);
        QCOMPARE(signatureDeclaration(request, imeiLabel, {}).lines, lines);
    }

    void introNamesTheCustomerWhenThereIsOne()
    {
        JobToSign request = declarationRequest(SignatureType::jobCreated);
        QCOMPARE(signatureDeclaration(request, false, {}).intro, u"Sie  (Lea Sommer) unterschreiben für:"_s);
        request.customer.reset();
        QCOMPARE(signatureDeclaration(request, false, {}).intro, u"Sie unterschreiben für:"_s);
    }

    void aPurchaseHasNoNotices()
    {
        const QList<ShopNotice> notices{declarationNotice(u"Datensicherung ist Sache des Kunden"_s)};
        const SignatureDeclaration job =
            signatureDeclaration(declarationRequest(SignatureType::jobCreated), false, notices);
        QVERIFY(job.showNotices);
        QCOMPARE(job.notices.size(), 1);
        const SignatureDeclaration purchase =
            signatureDeclaration(declarationRequest(SignatureType::boughtDevice), false, notices);
        QVERIFY(!purchase.showNotices);
        QVERIFY(purchase.notices.isEmpty());
    }
};

MORVANTIS_GUILESS_TEST(SignatureDeclarationTest)
#include "signature_declaration_test.moc"
