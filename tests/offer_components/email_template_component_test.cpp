#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "components/custom_list_tile.h"
#include "components/custom_text_field.h"
#include "offer_components/email_template_component.h"
#include "support/test_main.h"

namespace {

// Stands in for the e-mail settings' state holder: sets or clears the bit and hands the mask back.
class EchoingSettings : public CustomEmailSwitch {
public:
    qint64 mask = 0;
    QList<QPair<bool, EmailCategory>> calls;
    QList<EmailTemplateComponent *> components;

    void setCustomEmailEnable(bool enabled, EmailCategory category) override
    {
        calls.append({enabled, category});
        const qint64 bit = qint64(1) << emailCategoryIndex(category);
        mask = enabled ? (mask | bit) : (mask & ~bit);
        for (EmailTemplateComponent *component : std::as_const(components))
            component->setCustomEmailEnable(mask);
    }
};

EmailTemplateOptions jobMails(bool withPlainText)
{
    return {.title = QStringLiteral("Aufträge"),
            .label = QStringLiteral("Auftrags"),
            .category = EmailCategory::job,
            .placeholders = QStringLiteral("{auftragsnummer}, {anrede}"),
            .extendedPlaceholders = QStringLiteral("{signatur}, {frontend}, {logoSrc}"),
            .withPlainText = withPlainText};
}

} // namespace

class EmailTemplateComponentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchingReplacesThePlainInputAtOnce()
    {
        auto settings = std::make_shared<EchoingSettings>();
        EmailTemplateComponent block(jobMails(true), settings);
        settings->components = {&block};
        block.setTexts(QStringLiteral("Ihr Auftrag"), QStringLiteral("<p>Hallo</p>"), QStringLiteral("Guten Tag"));

        QCOMPARE(block.findChild<QLabel *>(QStringLiteral("titleLabel"))->text(), QStringLiteral("Aufträge:"));
        QVERIFY(!block.isExtended());
        QVERIFY(block.plainField());
        QCOMPARE(block.plainField()->options().label, QStringLiteral("Auftrags E-Mail"));
        QVERIFY(block.plainField()->options().required);
        QCOMPARE(block.plainField()->options().maxLength, std::optional<int>(1000));
        QCOMPARE(block.plainField()->options().description,
                 QStringLiteral("Verfügbare Platzhalter: {auftragsnummer}, {anrede}"));
        QVERIFY(!block.subjectField() && !block.extendedBodyField());

        block.plainField()->setText(QStringLiteral("Guten Tag, Ihr Gerät ist fertig."));
        QTest::mouseClick(block.findChild<QAbstractButton *>(QStringLiteral("extendedSwitch")), Qt::LeftButton);
        QCOMPARE(settings->calls, (QList<QPair<bool, EmailCategory>>{{true, EmailCategory::job}}));
        QVERIFY(block.isExtended());
        QVERIFY(!block.plainField());
        QCOMPARE(block.subjectField()->options().label, QStringLiteral("Auftrags E-Mail Betreff"));
        QCOMPARE(block.subjectField()->options().maxLength, std::optional<int>(100));
        QCOMPARE(block.subjectField()->text(), QStringLiteral("Ihr Auftrag"));
        QCOMPARE(block.extendedBodyField()->options().label, QStringLiteral("Auftrags E-Mail (Erweitert)"));
        QCOMPARE(block.extendedBodyField()->options().maxLength, std::optional<int>(10000));
        QCOMPARE(block.extendedBodyField()->options().maxHeight, std::optional<int>(200));
        QCOMPARE(
            block.extendedBodyField()->options().description,
            QStringLiteral("Verfügbare Platzhalter: {auftragsnummer}, {anrede}, {signatur}, {frontend}, {logoSrc}"));
        QVERIFY(block.findChild<QAbstractButton *>(QStringLiteral("extendedSwitch"))->isChecked());

        QTest::mouseClick(block.findChild<QAbstractButton *>(QStringLiteral("extendedSwitch")), Qt::LeftButton);
        QVERIFY(!block.isExtended());
        QVERIFY(!block.subjectField());
        QCOMPARE(block.plainField()->text(), QStringLiteral("Guten Tag, Ihr Gerät ist fertig."));
        QCOMPARE(block.subjectText(), QStringLiteral("Ihr Auftrag"));
    }

    void eachBlockReadsItsOwnBit_data()
    {
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<bool>("jobExtended");
        QTest::addColumn<bool>("kvaExtended");
        QTest::newRow("none") << qint64(0) << false << false;
        QTest::newRow("job bit") << qint64(1 << 1) << true << false;
        QTest::newRow("kva bit") << qint64(1 << 2) << false << true;
        QTest::newRow("unused bit only") << qint64(1) << false << false;
        QTest::newRow("both") << qint64(0b110) << true << true;
    }
    void eachBlockReadsItsOwnBit()
    {
        QFETCH(qint64, mask);
        QFETCH(bool, jobExtended);
        QFETCH(bool, kvaExtended);
        auto settings = std::make_shared<EchoingSettings>();
        EmailTemplateComponent job(jobMails(true), settings);
        EmailTemplateOptions kvaOptions = jobMails(false);
        kvaOptions.category = EmailCategory::kva;
        EmailTemplateComponent kva(kvaOptions, settings);
        job.setCustomEmailEnable(mask);
        kva.setCustomEmailEnable(mask);
        QCOMPARE(job.isExtended(), jobExtended);
        QCOMPARE(kva.isExtended(), kvaExtended);
    }

    void withoutPlainTextNothingFollowsTheTile()
    {
        auto settings = std::make_shared<EchoingSettings>();
        EmailTemplateComponent block(jobMails(false), settings);
        QVERIFY(block.findChildren<CustomTextField *>().isEmpty());
        auto *tile = block.findChild<CustomListTile *>(QStringLiteral("extendedTile"));
        QVERIFY(tile);
        Q_EMIT tile->tapped();
        QCOMPARE(settings->calls.size(), 1);
    }

    void aFormCheckSeesOnlyTheShownInputs()
    {
        auto settings = std::make_shared<EchoingSettings>();
        EmailTemplateComponent block(jobMails(true), settings);
        QVERIFY(!validateForm(&block));
        block.setCustomEmailEnable(qint64(1) << 1);
        QVERIFY(validateForm(&block));
    }
};

MORVANTIS_TEST(EmailTemplateComponentTest)
#include "email_template_component_test.moc"
